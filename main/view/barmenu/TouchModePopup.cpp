/*
 * Draws the touch-mode popup and turns a down into the action of the row it hits. Heights are
 * counted upward from the band's top edge, so y is 0 at the bottom and negative above it. The
 * constructor starts the fade in, draw advances the fade and asks for another frame while it runs,
 * and down calls the owner and starts the fade out. finished_ is set by the draw that finds the
 * fade over and nothing left to show, and only then may the popup be let go.
 */
#include "main/view/barmenu/TouchModePopup.h"

#include "platform/canvas/Canvas.h"
#include "platform/view/controlbar/BarTexts.h"

namespace main {
namespace view {
namespace controlbar {

using quillora::view::controlbar::barRightToLeft;
using quillora::view::controlbar::barText;
using quillora::view::controlbar::ControlBar;

namespace {

constexpr uint8_t kDefaultMode = 0x12;
constexpr DWORD kLight = 0x888888;
constexpr DWORD kDark = 0x333333;
constexpr DWORD kWhite = 0xFFFFFF;

// colour must have its top byte clear and alpha must lie in 0..255, since the two are simply
// joined with OR.
DWORD withAlpha(DWORD colour, int32_t alpha) { return (static_cast<DWORD>(alpha) << 24) | colour; }

}  // namespace

TouchModePopup::TouchModePopup(ControlBar* bar, TouchModePopupOwner* owner, int32_t a, uint32_t now, int32_t centreX)
    : bar_(bar), owner_(owner), a_(a), fontHeight_(2 * a / 7) {
  fade_.restart(now, 255, kFadeMs, 1);
  left_ = centreX - a;
  // Two rows of height a lie below a top part of 5a/4, which holds the finger/hand row and the
  // title.
  top_ = -(2 * a + 5 * a / 4);
  right_ = left_ + 2 * a;
  bar_->invalidate(0);
}

DWORD TouchModePopup::touchSizeColour() const {
  // The limit itself counts as calibrated: 65535.0 gives white and 65535.5 gives red. The top byte
  // stays 0 here, and draw adds the alpha.
  return owner_->palmSize() > kCalibratedLimit ? kUncalibratedColour : kWhite;
}

bool TouchModePopup::down(float x, float y, int32_t, int32_t, uint32_t now) {
  const bool inside = x >= static_cast<float>(left_) && x <= static_cast<float>(right_) &&
                      y >= static_cast<float>(top_) && y <= 0;
  if (inside) {
    // The comparisons are strict, so a row's upper edge belongs to the row above: with a 42, y -41
    // opens the window and y -42 chooses the mode. From -2a upward a down is taken but calls
    // nothing.
    if (y > static_cast<float>(-a_)) {
      owner_->openTouchSizeWindow();
    } else if (y > static_cast<float>(-2 * a_)) {
      owner_->chooseDefaultMode();
    }
  }
  // A down outside the popup also closes it, but returns false. draw asks for frames only while a
  // fade runs, so the first frame of this one is asked for here.
  fade_.restart(now, 0, kFadeMs);
  bar_->invalidate(0);
  return inside;
}

bool TouchModePopup::draw(quillora::Canvas& canvas, uint32_t now) {
  int32_t c = 0;
  const bool fading = fade_.advance(now, &c);
  if (fading) bar_->invalidate(0);
  // Both tests are needed: a fade still running may pass a value of 0 without being over.
  if (c <= 0 && !fading) {
    finished_ = true;
    return false;
  }
  const int32_t a = a_;
  const float l = static_cast<float>(left_), r = static_cast<float>(right_);
  canvas.setFont(static_cast<float>(fontHeight_), 400);
  canvas.drawRect(l, static_cast<float>(top_), r, static_cast<float>(-2 * a), withAlpha(kLight, c));
  canvas.drawRect(l, static_cast<float>(-2 * a), r, 0, withAlpha(kDark, c));
  canvas.drawRoundRect(l, static_cast<float>(top_), r, 0, 1, withAlpha(kLight, c), 1, nullptr);
  if (owner_->touchMode() == kDefaultMode) {
    canvas.drawRoundRect(l + static_cast<float>(a / 10), static_cast<float>(-2 * a + 1), r - static_cast<float>(a / 10),
                         static_cast<float>(-a - 1), 1, withAlpha(kLight, c), 1, nullptr);
  }
  if (const quillora::bitmap::wBitmap32* strip = owner_->strip()) {
    const float w = owner_->cellWidth();
    const auto cell = [&](int32_t index, int32_t x, int32_t rowTop) {
      // Cell index starts 2 * w * index into the strip, so with w 21 cell 3 starts at 126. As a is
      // twice w, the target of a/2 by a matches the cell's own size.
      const quillora::RectF dest(static_cast<float>(x), static_cast<float>(rowTop), static_cast<float>(x + a / 2),
                                 static_cast<float>(rowTop + a));
      canvas.drawBitmap(strip, 0, static_cast<int32_t>(2.0f * w * static_cast<float>(index)), dest, c);
    };
    // Offsets of a/4 and 5a/4 centre a picture a/2 wide in each half of the popup.
    cell(3, left_ + a / 4, -2 * a);
    cell(4, left_ + 5 * a / 4, -2 * a);
    cell(0, left_ + a / 4, -3 * a);
    cell(1, left_ + 5 * a / 4, -3 * a);
  }
  const BOOL rtl = barRightToLeft(bar_) ? TRUE : FALSE;
  // Measures with the font set above, so setFont must come first. height may be null.
  const auto centred = [&](const quillora::os::Utf16String& text, int32_t* height) {
    quillora::TextExtent extent{0, 0};
    canvas.getTextExtent(text.c_str(), &extent);
    if (height) *height = extent.cy;
    return static_cast<float>(left_ + (right_ - left_ - extent.cx) / 2);
  };
  const quillora::os::Utf16String title = barText(bar_, "TouchMode", "Touch Mode", "Touch Mode");
  const float titleX = centred(title, nullptr);
  const float titleY = static_cast<float>(-3 * a + 2 * fontHeight_ / 3);
  canvas.drawText(title.c_str(), titleX, titleY, withAlpha(0, c), rtl);
  // The second pass, one pixel to the right, thickens the title's strokes.
  canvas.drawText(title.c_str(), titleX + 1, titleY, withAlpha(0, c), rtl);
  const quillora::os::Utf16String size = barText(bar_, "TouchMode", "Touch Size", "Touch Size");
  const quillora::os::Utf16String setting = barText(bar_, "TouchMode", "Setting", "Setting");
  int32_t h = 0, h2 = 0;
  const float sizeX = centred(size, &h);
  const float settingX = centred(setting, &h2);
  // The space that two lines leave in the bottom row is halved: with a 42 and both heights 12, the
  // lines go to y -21 and -9, one line height apart.
  canvas.drawText(size.c_str(), sizeX, static_cast<float>(-(a - 2 * h) / 2 - h), withAlpha(touchSizeColour(), c), rtl);
  canvas.drawText(setting.c_str(), settingX, static_cast<float>(-(a - 2 * h2) / 2), withAlpha(kWhite, c), rtl);
  return fading;
}

}  // namespace controlbar
}  // namespace view
}  // namespace main
