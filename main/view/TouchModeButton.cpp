/*
 * Draws one cell of a vertical picture strip as the button's face. Layout renders the strip for
 * the button's size; drawing then picks a cell from the touch mode and tool state. The setters
 * store new state, and a changed mode or tool asks the bar to repaint.
 */
#include "main/view/TouchModeButton.h"

namespace main {
namespace view {
namespace controlbar {

void TouchModeButton::layout(float centreX, int32_t size) {
  PushButton::layout(centreX, size);
  // The cast drops the fraction before the integer halving: size 64 gives 56, so cells are 28 wide
  // and 56 high, and the strip is 28 by 336.
  cellWidth_ = static_cast<int32_t>(0.875f * static_cast<float>(size)) / 2;
  auto* pictures = bar()->pictures();
  strip_ = pictures && cellWidth_ > 0 ? pictures->render(kStripPicture, cellWidth_, 12 * cellWidth_) : nullptr;
}

void TouchModeButton::drawImage(quillora::Canvas& canvas, int32_t alpha, uint32_t) {
  if (!strip_) return;
  // Where a touch goes: the tool's cell for the pen (high nibble 1), else finger or hand.
  const int32_t where = touchMode_ >> 4;
  // Tool states 2 and 3 share cell 5; mode 18 with tool 0 gives cell 3.
  const int32_t cell = where == 1 ? 3 + (toolState_ > 2 ? 2 : toolState_) : where == 2 ? 4 : 0;
  const auto& box = bounds();
  const float cx = (box.left + box.right) / 2;
  const float h = static_cast<float>(2 * cellWidth_);
  const float top = box.top + ((box.bottom - box.top) - h) / 2;
  canvas.drawBitmap(strip_.get(), 0, cell * 2 * cellWidth_,
                    quillora::RectF{cx - static_cast<float>(cellWidth_) / 2, top,
                                    cx + static_cast<float>(cellWidth_) / 2, top + h},
                    alpha);
}

void TouchModeButton::setTouchMode(uint8_t mode) {
  // An unchanged mode neither repaints nor notifies the listener.
  if (mode == touchMode_) return;
  touchMode_ = mode;
  bar()->invalidate(0);
  if (auto* listener = bar()->barListener()) listener->setInputMode(mode, FALSE);
}

void TouchModeButton::setTouchSizes(float palmSize, float defaultPalmSize) {
  palmSize_ = palmSize;
  defaultPalmSize_ = defaultPalmSize;
}

void TouchModeButton::setToolState(int32_t state) {
  if (state == toolState_) return;
  toolState_ = state;
  bar()->invalidate(0);
}

}  // namespace controlbar
}  // namespace view
}  // namespace main
