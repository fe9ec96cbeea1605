// The touch-mode button of the board bars. Only its face is here: the cell of its
// picture strip for the active tool, and the state the bar hands it (touch mode, palm
// sizes, tool state); its setting popup is added with the popup. UI thread of the bar.
#pragma once

#include <cstdint>

#include "classlib/wnd/CWnd.h"
#include "platform/bitmap/wBitmap32.h"
#include "platform/view/controlbar/PushButton.h"

namespace main {
namespace view {
namespace controlbar {

class TouchModeButton : public quillora::view::controlbar::PushButton {
 public:
  // Six cells from the top: finger, hand, cross, pen, eraser, selection.
  static constexpr int32_t kStripPicture = 1105;
  static constexpr float kNoPalmSize = 1048575.0f;

  // bar, ownerWindow: not owned. cropStart: the tool state starts at 3 (crop).
  TouchModeButton(int32_t cropStart, quillora::view::controlbar::ControlBar* bar, CWnd* ownerWindow)
      : PushButton(bar, 0, 0), ownerWindow_(ownerWindow), toolState_(cropStart ? 3 : 0) {}

  void layout(float centreX, int32_t size) override;
  void drawImage(quillora::Canvas& canvas, int32_t alpha, uint32_t now) override;

  void setTouchMode(uint8_t mode);
  void setTouchSizes(float palmSize, float defaultPalmSize);
  // 0 a pen, 1 the eraser, 2 select, 3 crop.
  void setToolState(int32_t state);

  uint8_t touchMode() const { return touchMode_; }
  int32_t toolState() const { return toolState_; }
  float palmSize() const { return palmSize_; }
  float defaultPalmSize() const { return defaultPalmSize_; }

 private:
  CWnd* ownerWindow_;  // not owned
  int32_t toolState_;
  uint8_t touchMode_ = 18;
  float palmSize_ = kNoPalmSize;
  float defaultPalmSize_ = kNoPalmSize;
  quillora::Ptr<quillora::bitmap::wBitmap32> strip_;  // cellWidth x 12 cellWidth
  int32_t cellWidth_ = 0;
};

}  // namespace controlbar
}  // namespace view
}  // namespace main
