// The number of threads the process runs now, for checks that a component leaves no
// thread behind.
#pragma once

#include <cstdint>

namespace quillora::os {

// -1 when it cannot be learnt.
int32_t processThreadCount();

}  // namespace quillora::os
