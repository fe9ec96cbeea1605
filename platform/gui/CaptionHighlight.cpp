/*
 * Stores a rise or fall as rate, end tick and end value, from which step works out the value
 * shown.
 */
#include "platform/gui/CaptionHighlight.h"

#include "os/TickCount.h"

namespace quillora::gui {

void CaptionHighlight::rise(uint32_t now) {
  rate_ = 1.0f;
  end_ = now - static_cast<uint32_t>(target_) + 100;
  target_ = 100;
}

void CaptionHighlight::fall(uint32_t now) {
  if (target_ == 0) return;
  rate_ = -1.0f;
  end_ = now + static_cast<uint32_t>(target_);
  target_ = 0;
}

bool CaptionHighlight::step(uint32_t now) {
  int32_t value = target_;
  if (rate_ != 0.0f) {
    const int32_t toEnd = os::tickDifference(now, end_);
    if (toEnd >= 0) {
      rate_ = 0.0f;
    } else {
      // Counts back from the end, toEnd being negative: 75 ms before a rise ends, 100 - 75 gives
      // 25.
      value = target_ + static_cast<int32_t>(rate_ * static_cast<float>(toEnd));
    }
  }
  const bool changed = value != current_;
  current_ = value;
  return changed;
}

}  // namespace quillora::gui
