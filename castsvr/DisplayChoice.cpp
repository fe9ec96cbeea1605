/*
 * Resolves a display number against the current list, so a result above 0 is a valid 1-based
 * index.
 */
#include "castsvr/DisplayChoice.h"

#include <cstddef>

namespace castsvr {

int32_t chooseDisplay(const std::vector<Monitor>& monitors, int32_t svrDisplay, int32_t modeArgument) {
  const auto count = static_cast<int32_t>(monitors.size());
  int32_t d = svrDisplay;
  if (modeArgument != 0 && (d < 1 || d > count)) {
    // Stays 1 when no secondary display is found.
    d = 1;
    for (int32_t i = count; i >= 1; --i) {
      if (!monitors[static_cast<size_t>(i - 1)].primary) {
        d = i;
        break;
      }
    }
  } else if (d < 1) {
    return 0;
  }
  return d <= count ? d : 0;
}

}  // namespace castsvr
