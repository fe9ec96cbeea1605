/*
 * Paints a windowless label through an off-screen copy of its background and turns its needs into
 * messages for the owner's window. draw stores the rectangle, asks the fade for an opacity, draws
 * and measures the text, then lets endFadeFrame derive the size the owner lays out with and
 * request the next frame. Hit tests and invalidation work from the rectangle of that last draw.
 * Without an owner window, postCommand and invalidate do nothing.
 */
#include "platform_windows/gui/CxControl.h"

// PROPID for GDI+, which the lean windows.h leaves out.
#include <objidl.h>

#include <gdiplus.h>

#include "platform_windows/gui/CQuilloraWindow.h"
#include "platform_windows/gui/CxDrawing.h"

namespace platform_windows {

// An empty rectangle or a picture that cannot be created leaves ok_ false, and every later commit
// then returns at once.
CxControl::Offscreen::Offscreen(HDC destination, const RECT& at)
    : destination_(destination),
      at_(at),
      width_(at.right - at.left),
      height_(at.bottom - at.top),
      destinationLayout_(GetLayout(destination) & LAYOUT_RTL) {
  if (width_ <= 0 || height_ <= 0 || !picture_.create(32, width_, height_)) return;
  // Copied between contexts of one layout, pixels keep their order on the screen.
  SetLayout(picture_.dc(), destinationLayout_);
  BitBlt(picture_.dc(), 0, 0, width_, height_, destination_, at_.left, at_.top, SRCCOPY);
  // Drawing is done unmirrored, since GDI+ does not follow a mirrored context; commitPart turns
  // the layout on again just for the copy.
  SetLayout(picture_.dc(), 0);
  ok_ = true;
}

void CxControl::Offscreen::commit() { commitPart(RECT{0, 0, width_, height_}); }

void CxControl::Offscreen::commitPart(const RECT& part) {
  if (!ok_) return;
  // Completes batched GDI drawing on the picture before its pixels are copied.
  GdiFlush();
  SetLayout(picture_.dc(), destinationLayout_);
  // In a mirrored picture a device column counts from the right.
  const int x = destinationLayout_ ? width_ - part.right : part.left;
  // In a mirrored picture 200 wide, the part from 184 to 200 gets x = 200 - 200 = 0 and so still
  // lands on the rightmost 16 columns.
  BitBlt(destination_, at_.left + x, at_.top + part.top, part.right - part.left, part.bottom - part.top, picture_.dc(),
         x, part.top, SRCCOPY);
  SetLayout(picture_.dc(), 0);
}

CxControl::CxControl() = default;

CxControl::~CxControl() {
  if (owner) owner->removeControl(this);
}

void CxControl::draw(CDC* dc, int left, int top, int right, int bottom) {
  // Kept even if no picture can be made, because endFadeFrame invalidates this rectangle and the
  // owner reads it.
  rect = RECT{left, top, right, bottom};
  float alpha = 1.0f;
  const bool fading = beginFadeFrame(now(), &alpha);
  Offscreen picture(dc->GetSafeHdc(), rect);
  if (picture.ok()) {
    drawLabel(picture.dc(), picture.width(), picture.height(), alpha);
    picture.commit();
  }
  endFadeFrame(fading, alpha);
}

void CxControl::drawLabel(HDC dc, int width, int height, float alpha) {
  ScopedGdiObject<HFONT> font = createCaptionFont(fontScale);
  ScopedSelectObject selected(dc, font.get());
  Gdiplus::Graphics graphics(dc);
  // Takes over the font currently selected into dc, so the selection above has to come first.
  Gdiplus::Font textFont(dc);
  Gdiplus::SolidBrush brush(Gdiplus::Color(static_cast<BYTE>(alpha * 255), 0, 0, 0));
  Gdiplus::StringFormat format(rtl ? Gdiplus::StringFormatFlagsDirectionRightToLeft : 0);
  format.SetAlignment(cxdrawing::alignment(hAlign));
  format.SetLineAlignment(cxdrawing::alignment(vAlign));
  const Gdiplus::RectF box(0, 0, static_cast<float>(width), static_cast<float>(height));
  Gdiplus::RectF bounds;
  // Measured before drawing because the right-to-left area is placed from the text's width.
  graphics.MeasureString(text.GetString(), -1, &textFont, box, &format, &bounds);
  const Gdiplus::RectF area = rtl ? cxdrawing::rightToLeftArea(box, bounds.Width, hAlign) : box;
  graphics.DrawString(text.GetString(), -1, &textFont, area, &format, &brush);
  contentWidth = static_cast<int>(bounds.Width);
  contentHeight = static_cast<int>(bounds.Height);
}

bool CxControl::beginFadeFrame(uint32_t tick, float* alpha) {
  const bool fading = fade.beginDraw(tick);
  *alpha = fade.alphaAt(tick);
  return fading;
}

void CxControl::endFadeFrame(bool fading, float alpha) {
  // With a content width of 100, a collapse extent of 20 and an opacity of 0.5, this gives (20 +
  // 100) * 0.5 - 20 = 40.
  measuredWidth = fade.measured(contentWidth, alpha);
  measuredHeight = fade.measured(contentHeight, alpha);
  // Still true for the frame in which the fade ends, so one more paint follows it and then the
  // invalidations stop.
  if (fading) {
    invalidate();
    onAnimationStep();
  }
}

// A plain label ignores input and animation steps; subclasses override what they need.
void CxControl::onMouseMove(UINT, int, int) {}
void CxControl::onLButtonDown(UINT, int, int) {}
void CxControl::onLButtonUp(UINT, int, int) {}
void CxControl::onMouseWheel(UINT, short, int, int) {}
void CxControl::onAnimationStep() {}

// A null owner detaches the control: it leaves the old list and joins none.
int CxControl::attach(CQuilloraWindow* newOwner, int newId) {
  if (owner && owner != newOwner) owner->removeControl(this);
  owner = newOwner;
  id = newId;
  if (owner) owner->addControl(this);
  return 1;
}

void CxControl::setText(const wchar_t* newText) {
  text = newText ? newText : L"";
  invalidate();
}

void CxControl::fadeTo(int target) {
  if (fade.fadeTo(target, now())) invalidate();
}

void CxControl::setRightToLeft(BOOL on) {
  rtl = on ? TRUE : FALSE;
  invalidate();
}

LOGFONTW CxControl::captionFont(float scale) const {
  LOGFONTW font = {};
  if (owner) {
    owner->getCaptionFont(&font);
  } else {
    SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof font, &font, 0);
  }
  // The sign survives, so a negative (character) height stays one, and the fraction is cut: -11 at
  // 1.5 becomes -16.
  font.lfHeight = static_cast<LONG>(font.lfHeight * scale);
  return font;
}

ScopedGdiObject<HFONT> CxControl::createCaptionFont(float scale, int weight) const {
  LOGFONTW font = captionFont(scale);
  if (weight) font.lfWeight = weight;
  return ScopedGdiObject<HFONT>(CreateFontIndirectW(&font));
}

HWND CxControl::ownerWindow() const { return owner ? owner->GetSafeHwnd() : nullptr; }

void CxControl::postCommand(WORD code) {
  if (const HWND window = ownerWindow()) {
    // Id 3000 with code 1 gives 65536 + 3000 = 68536. The id has to fit in 16 bits, or it would
    // run into the code's word.
    const WPARAM command = static_cast<WPARAM>(static_cast<UINT>(id)) + (static_cast<WPARAM>(code) << 16);
    // Posted, so the owner's handler runs only after the calling mouse or key handler has
    // returned.
    PostMessageW(window, WM_COMMAND, command, reinterpret_cast<LPARAM>(window));
  }
}

void CxControl::invalidate() {
  if (const HWND window = ownerWindow()) ::InvalidateRect(window, &rect, FALSE);
}

uint32_t CxControl::now() const { return owner ? owner->environment().now() : GetTickCount(); }

bool CxControl::contains(int x, int y) const {
  // The right and bottom edges are outside: in a control 120 wide, x = 119 is in and x = 120 is
  // not.
  return x >= 0 && y >= 0 && x < rect.right - rect.left && y < rect.bottom - rect.top;
}

}  // namespace platform_windows
