// Which display the cast server's window covers: the profile's 1-based display number,
// or, when the mode argument asks for it and that number names no display, the last
// display that is not the primary one.
#pragma once

#include <cstdint>
#include <vector>

namespace castsvr {

struct Monitor {
  int32_t left, top, right, bottom;
  bool primary;
};

// The 1-based display to move to, or 0 to leave the window where it is.
int32_t chooseDisplay(const std::vector<Monitor>& monitors, int32_t svrDisplay, int32_t modeArgument);

}  // namespace castsvr
