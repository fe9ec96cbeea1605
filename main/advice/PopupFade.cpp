/*
 * Decides from wrapping tick counts whether a popup waits or closes, and moves its alpha one step
 * per tick. close() pulls the end tick to now, so the following tick() calls fade out.
 */
#include "main/advice/PopupFade.h"

#include <algorithm>

#include "os/TickCount.h"

namespace main {

using quillora::os::tickDifference;

PopupFade::PopupFade(uint32_t now, int32_t duration, int32_t delay)
    : start_(now + static_cast<uint32_t>(delay)),
      end_(now + static_cast<uint32_t>(delay) + static_cast<uint32_t>(duration)),
      endless_(duration < 0) {}

bool PopupFade::waiting(uint32_t now) const { return tickDifference(now, start_) < 0; }

bool PopupFade::closing(uint32_t now) const { return !endless_ && tickDifference(now, end_) >= 0; }

PopupFade::Step PopupFade::tick(uint32_t now, int32_t fadeIn) {
  const bool isClosing = closing(now);
  // Comes before the full-alpha test: the first closing tick turns 255 into 250 instead of
  // reporting kSteady for ever.
  if (isClosing) alpha_ -= fadeOut_;
  if (alpha_ >= 255) return kSteady;
  if (!isClosing) {
    alpha_ = std::min(alpha_ + fadeIn, 255);
  } else if (alpha_ <= 0) {
    return kGone;
  }
  return kChanged;
}

void PopupFade::close(uint32_t now, int32_t step) {
  end_ = now;
  endless_ = false;
  fadeOut_ = step;
}

}  // namespace main
