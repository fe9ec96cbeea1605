// An image button of a bar: a down on it starts a grey ripple, an up that stays on it
// sends its action code to the bar's listener. Disabled, it is drawn at half alpha and
// refuses every down. Base of the plain buttons of every bar. UI thread of the bar.
#pragma once

#include <cstdint>

#include "platform/RectF.h"
#include "platform/view/controlbar/ControlBar.h"
#include "platform/view/controlbar/LinearAnimation.h"

namespace quillora {
namespace view {
namespace controlbar {

class PushButton : public ControlBar::Touchable {
 public:
  enum PressState : int32_t { kIdle = 0, kPressed = 1, kMovedOff = 2, kLocked = 3 };

  // imageId: the picture among the bar's pictures, 0 for none. bar: not owned.
  PushButton(ControlBar* bar, int32_t imageId, int32_t actionCode);
  ~PushButton() override = default;

  bool down(float x, float y, int32_t outside, int32_t taken, uint32_t now) override;
  void move(float x, float y, uint32_t now) override;
  bool up(float x, float y, uint32_t now) override;
  bool draw(Canvas& canvas, uint32_t now) override;
  // Renders the picture at 0.875 x size square and centres the button on centreX.
  virtual void layout(float centreX, int32_t size);
  virtual void drawImage(Canvas& canvas, int32_t alpha, uint32_t now);

  void setEnabled(bool enabled) { enabled_ = enabled ? 1 : 0; }
  bool enabled() const { return enabled_ != 0; }
  int32_t pressState() const { return pressState_; }
  void setPressState(int32_t state) { pressState_ = state; }
  const RectF& bounds() const { return bounds_; }
  const bitmap::wBitmap32* scaled() const { return scaled_.get(); }
  int32_t rippleAt(uint32_t now) const { return ripple_.value(now); }
  int32_t rippleAlphaAt(uint32_t now) const { return rippleAlpha_.value(now); }

 protected:
  ControlBar* bar() const { return bar_; }
  int32_t size() const { return size_; }
  // For buttons with pointer handling of their own.
  LinearAnimation<int32_t>& ripple() { return ripple_; }
  LinearAnimation<int32_t>& rippleAlpha() { return rippleAlpha_; }

 private:
  const int32_t imageId_;
  Ptr<bitmap::wBitmap32> scaled_;
  RectF bounds_{0, 0, 0, 0};
  int32_t enabled_ = 1;
  int32_t pressState_ = kIdle;
  LinearAnimation<int32_t> ripple_;
  LinearAnimation<int32_t> rippleAlpha_;
  int32_t size_ = 0;
  const int32_t actionCode_;
  ControlBar* bar_;  // not owned
};

}  // namespace controlbar
}  // namespace view
}  // namespace quillora
