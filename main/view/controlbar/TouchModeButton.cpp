/*
 * Tracks presses on the touch-mode button, opens its popup, paints its two cells and reports the
 * routing mode. A release turns a press into the locked state and builds the popup; the next down
 * or up puts it back to idle. touchMode_ holds two nibbles, each painted as one cell, and
 * toolState_ decides whether a down is taken and the cells are painted. Changes to either are
 * stored before notifyInputMode runs, because it reads both fields.
 */
#include "main/view/controlbar/TouchModeButton.h"

#include "main/view/controlbar/ButtonPopup.h"
#include "main/view/controlbar/CPalmSizeSetting.h"

namespace main {
namespace view {
namespace controlbar {

using quillora::view::controlbar::ControlBar;
using quillora::view::controlbar::PushButton;

TouchModeButton::TouchModeButton(BOOL cropStart, ControlBar* bar, CWnd* ownerWindow)
    : PushButton(bar, 0, 0), toolState_(cropStart ? kCropTool : kPenTool), ownerWindow_(ownerWindow) {}

TouchModeButton::~TouchModeButton() = default;

// The default mode 0x12 shows nibble 1 as the pen at cell 3 and nibble 2 as the eraser at cell 4;
// values outside 1 to 3, zero included, show the cross.
int32_t TouchModeButton::cellOf(int32_t nibble) {
  switch (nibble) {
    case 1:
      return kPen;
    case 2:
      return kEraser;
    case 3:
      return kSelection;
    default:
      return kCross;
  }
}

bool TouchModeButton::down(float x, float y, int32_t outside, int32_t taken, uint32_t now) {
  if (toolState_ != kPenTool) return false;
  if (pressState() == kLocked) {
    if (popup_) popup_->down(x, y, outside, taken, now);
    // Back to idle, so the up that follows this down does not open the popup again.
    setPressState(kIdle);
    ripple().restart(now, size(), 200);
    bar()->invalidate(0);
    return false;
  }
  // The outside flag is not looked at: a tap on the face always presses it.
  const quillora::RectF& box = bounds();
  if (x < box.left || x > box.right || y < 0) return false;
  setPressState(kPressed);
  ripple().restart(now, size(), 1000, 0);
  bar()->invalidate(0);
  return true;
}

void TouchModeButton::move(float x, float y, uint32_t now) {
  if (popup_) popup_->move(x, y, now);
  const quillora::RectF& box = bounds();
  if ((box.left < x && x < box.right && y > 0) || pressState() != kPressed) return;
  // Sliding back does not press again: up needs kPressed, so this release opens nothing.
  setPressState(kMovedOff);
  ripple().restart(now, 0, 100);
  bar()->invalidate(0);
}

bool TouchModeButton::up(float x, float y, uint32_t now) {
  if (popup_) popup_->up(x, y, now);
  const int32_t was = pressState();
  if (was == kLocked) {
    setPressState(kIdle);
    ripple().restart(now, size(), 200);
    bar()->invalidate(0);
    return false;
  }
  if (was != kPressed) {
    setPressState(kIdle);
    return false;
  }
  setPressState(kLocked);
  // The old popup goes before the new one is built; assignment alone would build first and destroy
  // afterwards.
  popup_.reset();
  const quillora::RectF& box = bounds();
  popup_ = std::make_unique<TouchModePopup>(bar(), this, static_cast<int32_t>(2.0f * cellWidth_), now,
                                            static_cast<int32_t>(box.left + box.right) / 2);
  ripple().restart(now, size(), 200);
  bar()->invalidate(0);
  return true;
}

bool TouchModeButton::draw(quillora::Canvas& canvas, uint32_t now) {
  const bool animating = PushButton::draw(canvas, now);
  // The popup is drawn on the left of the || so that an animating button cannot skip it.
  return drawButtonPopup(popup_, canvas, now) || animating;
}

void TouchModeButton::chooseDefaultMode() {
  if (touchMode_ != kDefaultTouchMode) {
    fade_.set(255);
    bar()->invalidate(0);
  }
  touchMode_ = kDefaultTouchMode;
  // Sent with apply set even when the mode was already the default.
  notifyInputMode(1);
}

void TouchModeButton::openTouchSizeWindow() {
  auto* window = new CPalmSizeSetting(bar());
  // A window that could not be made is still handed over: the bar holds it until it
  // replaces it, and its close deletes it then.
  window->create(ownerWindow_);
  bar()->setWindowOnBar(window);
}

void TouchModeButton::layout(float centreX, int32_t size) {
  PushButton::layout(centreX, size);
  // Seven sixteenths of the size: 64 gives 28, so two cells take 56.
  cellWidth_ = static_cast<float>(size) * 0.5f - static_cast<float>(size) * 0.0625f;
  strip_ = nullptr;
  quillora::view::controlbar::BarPictures* pictures = bar()->pictures();
  int32_t width = 0, height = 0;
  // The width check keeps the division below from dividing by zero; when it fails, strip_ stays
  // null and drawImage paints no cells.
  if (pictures && pictures->pictureSize(kStripPicture, &width, &height) && width > 0) {
    const int32_t w = static_cast<int32_t>(cellWidth_);
    strip_ = pictures->render(
        kStripPicture, w, static_cast<int32_t>(cellWidth_ * static_cast<float>(height) / static_cast<float>(width)));
  }
}

void TouchModeButton::drawImage(quillora::Canvas& canvas, int32_t, uint32_t now) {
  if (toolState_ != kPenTool) return;
  int32_t a = 255;
  if (fade_.advance(now, &a)) bar()->invalidate(0);
  if (!strip_) return;
  // Cell tops from the unrounded cell height: the strip is trunc(12 w) high.
  auto cellTop = [&](int32_t nibble) {
    // A cell is twice as high as it is wide: with cellWidth_ 28 the pen, cell 3, starts at 168.
    return static_cast<int32_t>(2.0f * cellWidth_ * static_cast<float>(cellOf(nibble)));
  };
  const quillora::RectF& box = bounds();
  canvas.drawBitmap(strip_.get(), 0, cellTop(touchMode_ >> 4), box, a);
  const quillora::RectF right(box.left + cellWidth_, box.top, box.right, box.bottom);
  canvas.drawBitmap(strip_.get(), 0, cellTop(touchMode_ & 0x0F), right, a);
}

void TouchModeButton::setToolState(int32_t kind) {
  if (kind != toolState_) {
    fade_.restart(bar()->now(), 255, kFadeMs, 0);
    bar()->invalidate(0);
  }
  toolState_ = kind;
  notifyInputMode(0);
}

void TouchModeButton::setTouchMode(uint8_t mode) {
  if (mode != touchMode_) {
    fade_.set(255);
    bar()->invalidate(0);
  }
  touchMode_ = mode;
  notifyInputMode(0);
}

void TouchModeButton::notifyInputMode(BOOL apply) {
  ControlBar::Listener* listener = bar()->barListener();
  if (!listener) return;
  if (toolState_ == kPenTool) {
    listener->setInputMode(touchMode_, apply);
    return;
  }
  // A nibble survives only if it is 1: 0x12 becomes 0x10, 0x21 becomes 0x01 and 0x23 becomes 0.
  const int32_t mode = ((touchMode_ >> 4) == 1 ? 0x10 : 0) + ((touchMode_ & 0x0F) == 1 ? 1 : 0);
  listener->setInputMode(mode, apply);
}

}  // namespace controlbar
}  // namespace view
}  // namespace main
