// The touch-mode button's popup: 3.25 rows high on the band's top edge, two rows wide,
// centred on the button. Its title, the finger/hand row, the pen/eraser row that chooses
// the default mode, and the bottom row that opens the touch size setting window ("Touch
// Size" red while no palm size is calibrated). Fades in, fades out after the first down
// that reaches it; its owner deletes it once draw reports it has faded out. UI thread.
#pragma once

#include <cstdint>

#include "platform/bitmap/wBitmap32.h"
#include "platform/view/controlbar/ControlBar.h"
#include "platform/view/controlbar/LinearAnimation.h"

namespace main {
namespace view {
namespace controlbar {

// What the popup needs of its button.
class TouchModePopupOwner {
 public:
  virtual uint8_t touchMode() const = 0;
  virtual float palmSize() const = 0;
  // The six-cell strip, cellWidth wide (null: none) and its cell width.
  virtual const quillora::bitmap::wBitmap32* strip() const = 0;
  virtual float cellWidth() const = 0;
  // The pen/eraser row: the default mode chosen and applied.
  virtual void chooseDefaultMode() = 0;
  // The bottom row.
  virtual void openTouchSizeWindow() = 0;

 protected:
  ~TouchModePopupOwner() = default;
};

class TouchModePopup : public quillora::view::controlbar::ControlBar::Touchable {
 public:
  static constexpr int32_t kFadeMs = 300;
  static constexpr float kCalibratedLimit = 65535.0f;
  static constexpr DWORD kUncalibratedColour = 0xFF3030;

  // a: the row height (twice the button's cell width). bar, owner: not owned.
  TouchModePopup(quillora::view::controlbar::ControlBar* bar, TouchModePopupOwner* owner, int32_t a, uint32_t now,
                 int32_t centreX);

  bool down(float x, float y, int32_t outside, int32_t taken, uint32_t now) override;
  void move(float, float, uint32_t) override {}
  bool up(float, float, uint32_t) override { return false; }
  bool draw(quillora::Canvas& canvas, uint32_t now) override;

  bool finished() const { return finished_; }
  int32_t left() const { return left_; }
  int32_t top() const { return top_; }
  int32_t right() const { return right_; }
  int32_t bottom() const { return 0; }
  int32_t fadeAt(uint32_t now) const { return fade_.value(now); }
  // The colour of the "Touch Size" line now.
  DWORD touchSizeColour() const;

 private:
  quillora::view::controlbar::ControlBar* bar_;  // not owned
  TouchModePopupOwner* owner_;                   // not owned
  quillora::view::controlbar::LinearAnimation<int32_t> fade_;
  int32_t a_;
  int32_t fontHeight_;
  int32_t left_, top_, right_;
  bool finished_ = false;
};

}  // namespace controlbar
}  // namespace view
}  // namespace main
