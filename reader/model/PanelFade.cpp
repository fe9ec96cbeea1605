/*
 * Derives a panel's alpha from the time left to a deadline, which use pushes out and a chosen row
 * pulls in.
 */
#include "reader/model/PanelFade.h"

#include <algorithm>

namespace reader::model {

void PanelFade::start(uint32_t now) {
  alpha = kStep;
  keepShown(now);
}

void PanelFade::keepShown(uint32_t now) {
  hideDeadline = now + kShowMs;
  fadeDivisor = 1;
}

void PanelFade::rowChosen(uint32_t now) {
  fadeDivisor = static_cast<int32_t>(kFadeMs / kTapFadeMs);
  // Only brings the deadline nearer: 9000 ms left become 600, while 200 stay 200.
  if (static_cast<int32_t>(hideDeadline - (now + kTapFadeMs)) > 0) hideDeadline = now + kTapFadeMs;
}

bool PanelFade::tick(uint32_t now) {
  const int64_t window = kFadeMs / static_cast<uint32_t>(std::max(fadeDivisor, 1));
  const int64_t remaining = static_cast<int32_t>(hideDeadline - now);
  // With 1500 of 3000 ms left the target is 127; alpha drops to it at once but rises by kStep at
  // most.
  const int64_t target = remaining >= window ? 255 : std::max<int64_t>(remaining, 0) * 255 / window;
  const int32_t next = static_cast<int32_t>(std::min<int64_t>(alpha + kStep, target));
  if (next == alpha) return false;
  alpha = next;
  return true;
}

}  // namespace reader::model
