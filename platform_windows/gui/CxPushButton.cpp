/*
 * Turns mouse input into a push button's state and paints that state with animated colours. The
 * mouse handlers and enable only set flags and invalidate; the next paint compares the flags with
 * those last applied and starts a transition if they differ. Painting goes to an off-screen
 * picture, and a running transition invalidates again, so frames follow until it ends. Capture is
 * held twice, as the owner's captured control and as the Win32 mouse capture, and both are taken
 * and released together.
 */
#include "platform_windows/gui/CxPushButton.h"

#include "platform_windows/gui/CQuilloraWindow.h"
#include "platform_windows/gui/CxDrawing.h"

namespace platform_windows {

CxPushButton::CxPushButton() {
  hAlign = 0;
  vAlign = 0;
}

// Only records the look, as no tick is at hand here; the first draw or colour read applies it.
void CxPushButton::startLook(BYTE alpha, COLORREF fore, COLORREF back) {
  lookPending_ = true;
  startAlpha_ = alpha;
  startFore_ = fore;
  startBack_ = back;
}

void CxPushButton::applyStartLook(DWORD tick) {
  if (!lookPending_) return;
  lookPending_ = false;
  colors_.animateTo(startAlpha_, startFore_, startBack_, tick);
}

void CxPushButton::animateTo(BYTE alpha, COLORREF fore, COLORREF back, DWORD tick) {
  // An explicit transition replaces a start look not yet applied, which would otherwise override
  // it at the next read.
  lookPending_ = false;
  colors_.animateTo(alpha, fore, back, tick);
}

BYTE CxPushButton::currentAlpha(DWORD tick) {
  applyStartLook(tick);
  return colors_.alpha(tick);
}

COLORREF CxPushButton::currentForeColor(DWORD tick) {
  applyStartLook(tick);
  return colors_.foreColor(tick);
}

COLORREF CxPushButton::currentBackColor(DWORD tick) {
  applyStartLook(tick);
  return colors_.backColor(tick);
}

void CxPushButton::enable(BOOL on) {
  enabled = on;
  invalidate();
}

bool CxPushButton::takeStateChange() {
  // Compares with the last paint, not the last event: a press and release between two paints
  // returns false and starts no transition.
  if (enabled == appliedEnabled_ && pressed == appliedPressed_ && hover == appliedHover_) return false;
  appliedEnabled_ = enabled;
  appliedPressed_ = pressed;
  appliedHover_ = hover;
  return true;
}

// The order of the tests matters: disabled wins over the rest, and both flags are tested before
// either one. Red and blue are equal in these colours, so COLORREF's byte order makes no
// difference.
void CxPushButton::animateToPushLook(DWORD tick) {
  if (!enabled) {
    animateTo(128, 0x888888, 0xCCCCCC, tick);
  } else if (pressed && hover) {
    animateTo(255, 0x446644, 0xBBDDBB, tick);
  } else if (pressed || hover) {
    animateTo(255, 0x66AA66, 0xDDFFDD, tick);
  } else {
    animateTo(255, 0x555555, 0xFFFFFF, tick);
  }
}

void CxPushButton::draw(CDC* dc, int left, int top, int right, int bottom) {
  paintButton(dc, RECT{left, top, right, bottom}, [](Offscreen& picture, DWORD) { picture.commit(); });
}

void CxPushButton::paintButton(CDC* dc, const RECT& at, const std::function<void(Offscreen&, DWORD)>& finish) {
  rect = at;
  const DWORD tick = now();
  float alpha = 1.0f;
  const bool fading = beginFadeFrame(tick, &alpha);
  Offscreen picture(dc->GetSafeHdc(), rect);
  // A button that cannot be drawn does not measure or animate either.
  if (!picture.ok()) return;
  applyStartLook(tick);
  if (takeStateChange()) animateToPushLook(tick);
  if (transitionRunning(tick)) invalidate();
  drawnWidth = picture.width();
  drawnHeight = picture.height();
  {
    ScopedGdiObject<HFONT> font = createCaptionFont(fontScale);
    ScopedSelectObject selected(picture.dc(), font.get());
    // The face is inset by one pixel to leave room for the frame: in a 100 by 30 picture it spans
    // 1 to 99 and 1 to 29.
    drawContent(picture.dc(), alpha, -1, currentAlpha(tick), currentBackColor(tick),
                RECT{1, 1, picture.width() - 1, picture.height() - 1});
    drawFrame(picture.dc(), RECT{0, 0, picture.width(), picture.height()}, tick);
  }
  // The caption font is no longer selected here, so a finish that writes text must select its own.
  // It may also change drawnWidth and drawnHeight, which are read afterwards.
  finish(picture, tick);
  contentWidth = drawnWidth;
  contentHeight = drawnHeight;
  endFadeFrame(fading, alpha);
}

void CxPushButton::drawContent(HDC dc, float, int, BYTE alpha, COLORREF colour, RECT box) {
  Gdiplus::Graphics graphics(dc);
  const Gdiplus::RectF area(static_cast<float>(box.left), static_cast<float>(box.top),
                            static_cast<float>(box.right - box.left), static_cast<float>(box.bottom - box.top));
  Gdiplus::SolidBrush fill(cxdrawing::withAlpha(255, colour));
  graphics.FillRectangle(&fill, area);
  Gdiplus::Font font(dc);
  Gdiplus::SolidBrush brush(Gdiplus::Color(alpha, 0, 0, 0));
  // Right to left the near side is the right one.
  Gdiplus::StringFormat format(rtl ? Gdiplus::StringFormatFlagsDirectionRightToLeft : 0);
  format.SetAlignment(cxdrawing::alignment(hAlign));
  format.SetLineAlignment(cxdrawing::alignment(vAlign));
  graphics.DrawString(text.GetString(), -1, &font, area, &format, &brush);
  Gdiplus::RectF bounds;
  graphics.MeasureString(text.GetString(), -1, &font, area, &format, &bounds);
  drawnWidth = static_cast<int>(bounds.Width);
  drawnHeight = static_cast<int>(bounds.Height);
}

void CxPushButton::drawFrame(HDC dc, RECT box, DWORD tick) {
  ScopedGdiObject<HPEN> pen(CreatePen(PS_SOLID, 1, currentForeColor(tick)));
  ScopedSelectObject selectedPen(dc, pen.get());
  // Rectangle also fills with the current brush; the null brush keeps the face just drawn visible.
  ScopedSelectObject selectedBrush(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, box.left, box.top, box.right, box.bottom);
}

// The first move takes the capture, so that moves outside the button still arrive and end the
// hover.
void CxPushButton::onMouseMove(UINT, int x, int y) {
  if (!owner) return;
  if (owner->capturedControl() != this) {
    owner->captureControl(this);
    SetCapture(ownerWindow());
    invalidate();
    hover = TRUE;
  } else if (contains(x, y)) {
    if (!hover) invalidate();
    hover = TRUE;
  } else {
    // A pressed button keeps the capture outside its box, or it would miss the release.
    if (!pressed && owner->capturedControl() == this) {
      owner->releaseControl(this);
      ReleaseCapture();
    }
    if (hover) invalidate();
    hover = FALSE;
  }
}

void CxPushButton::onLButtonDown(UINT, int, int) {
  if (!enabled || !owner) return;
  owner->SetFocus();
  owner->captureControl(this);
  SetCapture(ownerWindow());
  pressed = TRUE;
  invalidate();
}

void CxPushButton::onLButtonUp(UINT, int x, int y) {
  if (owner && owner->capturedControl() == this) {
    owner->releaseControl(this);
    ReleaseCapture();
  }
  // Tested before pressed is cleared: a release counts only if the press began here, and dragging
  // out before releasing cancels the click.
  if (contains(x, y) && pressed && enabled) postCommand(BN_CLICKED);
  pressed = FALSE;
  invalidate();
}

}  // namespace platform_windows
