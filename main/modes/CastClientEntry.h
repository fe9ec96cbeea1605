// The cast client mode's entry in the library: the cast modes' crash handler first, the
// board's language, then the mode itself (cast/client). 1 after a normal run, 0 when the
// host made no window.
#pragma once

#include <cstdint>

namespace main {

int32_t castClientEntry();

}  // namespace main
