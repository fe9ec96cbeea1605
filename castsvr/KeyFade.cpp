/*
 * Maps elapsed time to opacity in integers: 28500 ms gives 255 - 63 = 192.
 */
#include "castsvr/KeyFade.h"

namespace castsvr {

int32_t keyOpacity(uint32_t elapsedMs) {
  if (elapsedMs >= kKeyVisibleMs + kKeyFadeMs) return -1;
  if (elapsedMs <= kKeyVisibleMs) return 255;
  return 255 - static_cast<int32_t>((elapsedMs - kKeyVisibleMs) * 255 / kKeyFadeMs);
}

}  // namespace castsvr
