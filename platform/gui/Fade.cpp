#include "platform/gui/Fade.h"

#include "os/TickCount.h"

namespace quillora::gui {

bool Fade::fadeTo(int32_t target, uint32_t now) {
  // Only a fade out is ever skipped: a positive target fades in even when it
  // equals the extent of an earlier collapse.
  if (target <= 0 && target == collapsedExtent_)
    return false;
  shown_ = target > 0;
  if (target <= 0)
    collapsedExtent_ = -target;
  const float next = target > 0 ? 1.0f : 0.0f;
  end_ = now + kDurationMs;
  rate_ = (next - alpha_) / static_cast<float>(kDurationMs);
  alpha_ = next;
  return true;
}

float Fade::alphaAt(uint32_t now) const {
  const int32_t toEnd = os::tickDifference(now, end_);
  if (rate_ == 0.0f || toEnd >= 0)
    return alpha_;
  return alpha_ + rate_ * static_cast<float>(toEnd);
}

bool Fade::beginDraw(uint32_t now) {
  if (rate_ == 0.0f)
    return false;
  if (os::tickDifference(now, end_) >= 0)
    rate_ = 0.0f;
  return true;
}

int32_t Fade::measured(int32_t size, float alpha) const {
  return static_cast<int32_t>(static_cast<float>(collapsedExtent_ + size) *
                              alpha) -
         collapsedExtent_;
}

} // namespace quillora::gui
