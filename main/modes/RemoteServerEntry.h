// The remote server mode's entry in the library: the cast server's crash handler first,
// the board's language, then the mode itself (remote/window). 1 after a normal run, 0
// when the host made no window.
#pragma once

#include <cstdint>

namespace main {

int32_t remoteServerEntry(int32_t modeArgument);

}  // namespace main
