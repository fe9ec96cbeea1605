// The touch-mode button of the board bars: its face shows where a finger and where a palm
// go (two cells of one strip picture), and it turns the bar's touch mode and the kind of
// the current tool into the input-routing mode byte of the view's router. Shown only
// while a pen is the current tool; it refuses every down otherwise. A click opens its
// popup: the default mode, and the touch size setting window. UI thread of the bar.
#pragma once

#include <cstdint>

#include <memory>

#include "classlib/wnd/CWnd.h"
#include "main/view/barmenu/TouchModePopup.h"
#include "platform/view/controlbar/LinearAnimation.h"
#include "platform/view/controlbar/PushButton.h"

namespace main {
namespace view {
namespace controlbar {

class TouchModeButton : public quillora::view::controlbar::PushButton, public TouchModePopupOwner {
 public:
  // The strip: from the top one finger, a hand, a cross, a pen, an eraser, the selection.
  static constexpr int32_t kStripPicture = 1105;
  enum Cell : int32_t { kFinger = 0, kHand = 1, kCross = 2, kPen = 3, kEraser = 4, kSelection = 5 };
  enum ToolState : int32_t { kPenTool = 0, kEraserTool = 1, kSelectTool = 2, kCropTool = 3 };
  // A touch draws with the pen, a palm erases.
  static constexpr uint8_t kDefaultTouchMode = 0x12;
  static constexpr float kNoPalmSize = 1048575.0f;
  static constexpr int32_t kFadeMs = 200;

  // cropStart: the bar opened to crop (tool state crop). bar, ownerWindow: not owned.
  TouchModeButton(BOOL cropStart, quillora::view::controlbar::ControlBar* bar, CWnd* ownerWindow);
  ~TouchModeButton() override;

  bool down(float x, float y, int32_t outside, int32_t taken, uint32_t now) override;
  void move(float x, float y, uint32_t now) override;
  bool up(float x, float y, uint32_t now) override;
  bool draw(quillora::Canvas& canvas, uint32_t now) override;
  // The strip rendered cellWidth wide; the button 2 x cellWidth wide on centreX.
  void layout(float centreX, int32_t size) override;
  // The cells of the two nibbles while a pen is current; nothing otherwise.
  void drawImage(quillora::Canvas& canvas, int32_t alpha, uint32_t now) override;

  // The kind of the bar's current tool (ToolState): a change fades the face in again.
  void setToolState(int32_t kind);
  // The mode read from the document or profile: a change shows the face at once.
  void setTouchMode(uint8_t mode);
  // Hands the routing mode to the listener: the touch mode itself with a pen, else only
  // its pen nibbles (another tool takes no touch or palm).
  void notifyInputMode(BOOL apply);
  void setTouchSizes(float palm, float defaultPalm) {
    palmSize_ = palm;
    defaultPalmSize_ = defaultPalm;
  }

  uint8_t touchMode() const override { return touchMode_; }
  int32_t toolState() const { return toolState_; }
  float palmSize() const override { return palmSize_; }
  float defaultPalmSize() const { return defaultPalmSize_; }
  float cellWidth() const override { return cellWidth_; }
  // The popup's rows: mode 18 chosen and applied; the touch size setting window opened
  // over the bar (closing the one it holds).
  void chooseDefaultMode() override;
  void openTouchSizeWindow() override;
  TouchModePopup* popup() const { return popup_.get(); }
  int32_t fadeAt(uint32_t now) const { return fade_.value(now); }
  CWnd* ownerWindow() const { return ownerWindow_; }
  const quillora::bitmap::wBitmap32* strip() const override { return strip_.get(); }

  // The strip cell of a nibble.
  static int32_t cellOf(int32_t nibble);

 private:
  uint8_t touchMode_ = kDefaultTouchMode;
  int32_t toolState_;
  float palmSize_ = kNoPalmSize;
  float defaultPalmSize_ = kNoPalmSize;
  quillora::view::controlbar::LinearAnimation<int32_t> fade_{255};
  CWnd* ownerWindow_;  // not owned
  float cellWidth_ = 0;
  quillora::Ptr<quillora::bitmap::wBitmap32> strip_;
  std::unique_ptr<TouchModePopup> popup_;
};

}  // namespace controlbar
}  // namespace view
}  // namespace main
