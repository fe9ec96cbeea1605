// The cast server mode's entry in the library: crash handler first, the board's language,
// then the mode itself (castsvr/). 1 after a normal run, 0 when the host made no window.
#pragma once

#include <cstdint>

namespace main {

int32_t castServerEntry(int32_t modeArgument);

}  // namespace main
