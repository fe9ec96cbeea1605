/*
 * A picture button that runs a bar action when a press is released on it. layout fixes the
 * horizontal bounds and scales the picture; draw sets the vertical bounds and advances the ripple.
 * down, move and up share pressState_, and restart the two ripple animations, which draw then
 * plays by asking the bar for further redraws.
 */
#include "platform/view/controlbar/PushButton.h"

namespace quillora {
namespace view {
namespace controlbar {

PushButton::PushButton(ControlBar* bar, int32_t imageId, int32_t actionCode)
    : imageId_(imageId), actionCode_(actionCode), bar_(bar) {}

void PushButton::layout(float centreX, int32_t size) {
  size_ = size;
  if (imageId_ != 0) {
    // Truncated to whole pixels, while the bounds keep the fraction: size 50 gives a 43 pixel
    // picture in bounds 43.75 wide.
    const int32_t side = static_cast<int32_t>(0.875f * static_cast<float>(size));
    BarPictures* pictures = bar_->pictures();
    scaled_ = pictures ? pictures->render(imageId_, side, side) : nullptr;
  }
  bounds_.left = centreX - 0.4375f * static_cast<float>(size);
  bounds_.right = centreX + 0.4375f * static_cast<float>(size);
  bounds_.top = 0;
  bounds_.bottom = 0;
}

bool PushButton::draw(Canvas& canvas, uint32_t now) {
  bounds_.top = static_cast<float>(size_) * 0.125f;
  bounds_.bottom = bounds_.top + (bounds_.right - bounds_.left);
  int32_t radius = 0;
  int32_t alpha = 0;
  bool animating = ripple_.advance(now, &radius);
  // advance stands left of the || so that it runs even when the radius is still animating.
  animating = rippleAlpha_.advance(now, &alpha) || animating;
  if (alpha != 0) {
    const int cx = static_cast<int>((bounds_.left + bounds_.right) / 2);
    const int cy = static_cast<int>((bounds_.top + bounds_.bottom) / 2);
    canvas.drawCircle(cx, cy, radius, bounds_, 0.0f, (static_cast<DWORD>(alpha & 0xFF) << 24) | 0x808080);
  }
  drawImage(canvas, enabled_ ? 255 : 128, now);
  if (animating) bar_->invalidate(0);
  return animating;
}

void PushButton::drawImage(Canvas& canvas, int32_t alpha, uint32_t) {
  if (scaled_) canvas.drawBitmap(scaled_.get(), 0, 0, bounds_, alpha);
}

bool PushButton::down(float x, float y, int32_t outside, int32_t, uint32_t now) {
  if (x < bounds_.left || x > bounds_.right || y < 0 || outside != 0 || !enabled_) return false;
  // A locked button takes the press but starts no ripple, and up leaves the lock in place.
  if (pressState_ == kLocked) return true;
  pressState_ = kPressed;
  // A running ripple carries on from where it is: its start moves by its distance from
  // its old target.
  const int32_t rippleShift = ripple_.runsAt(now) ? ripple_.value(now) - ripple_.target() : 0;
  const int32_t alphaShift = rippleAlpha_.runsAt(now) ? rippleAlpha_.value(now) - rippleAlpha_.target() : 0;
  ripple_.restart(now, size_, 1000, rippleShift);
  rippleAlpha_.restart(now, 64, 1000, 128 + alphaShift);
  bar_->invalidate(0);
  return true;
}

void PushButton::move(float x, float y, uint32_t now) {
  if (pressState_ != kPressed) return;
  if (bounds_.left < x && x < bounds_.right && y > 0) return;
  // Sliding back on does not rearm the press, because move acts only on kPressed; up then returns
  // to idle without the action.
  pressState_ = kMovedOff;
  ripple_.restart(now, 0, 100);
  rippleAlpha_.restart(now, 0, 1000);
  bar_->invalidate(0);
}

bool PushButton::up(float, float, uint32_t now) {
  if (pressState_ == kLocked) return false;
  const int32_t was = pressState_;
  // Cleared before the action runs, so the bar finds the button idle.
  pressState_ = kIdle;
  if (was != kPressed) return false;
  ripple_.restart(now, size_, 200);
  rippleAlpha_.restart(now, 0, 200);
  bar_->invalidate(0);
  bar_->action(actionCode_);
  return true;
}

}  // namespace controlbar
}  // namespace view
}  // namespace quillora
