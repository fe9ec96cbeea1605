/*
 * Draws and runs a window frame inside the client area. calcFrame gives the caption's strip back
 * to the client and stores contentRect_; screenRects turns that into the screen rectangles that
 * hit testing, hover, clicks and painting share. Mouse handlers change pressedButton_ and three
 * highlights, a timer steps the highlights, and paintFrame shows the result. DPI changes pass
 * through checkMonitorDpi or centerOn, which store the new DPI before they move the window.
 * frameCreated must come first, since most operations do nothing while window_ is null.
 */
#include "platform_windows/gui/QuilloraGUIWin.h"

// PROPID for GDI+, which the lean windows.h leaves out.
#include <objidl.h>

#include <gdiplus.h>

#include <algorithm>

#include "classlib/wnd/CWindowDC.h"
#include "platform/gui/DpiRescale.h"
#include "platform_windows/gdi/CVkBitmap.h"
#include "platform_windows/gdi/ScopedGdi.h"
#include "platform_windows/text/LanguageText.h"

namespace platform_windows {

using quillora::IRect;
using quillora::gui::CaptionButton;
using quillora::gui::kCloseButton;
using quillora::gui::kMaximizeButton;
using quillora::gui::kMinimizeButton;
using quillora::gui::kNoButton;

namespace {

IRect toIRect(const RECT& r) { return IRect(r.left, r.top, r.right, r.bottom); }
RECT toRect(const IRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

// A rectangle of window client coordinates in screen coordinates (a mirrored window's
// left and right come back in order).
RECT clientToScreen(HWND window, RECT r) {
  // The rectangle is mapped as two corner points.
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&r), 2);
  if (r.left > r.right) std::swap(r.left, r.right);
  return r;
}

RECT offsetRect(RECT r, int dx, int dy) {
  OffsetRect(&r, dx, dy);
  return r;
}

// Empty or negative sizes draw nothing, so callers can pass margins that have shrunk to zero.
void fillSolid(HDC dc, int x, int y, int width, int height, COLORREF colour) {
  if (width <= 0 || height <= 0) return;
  const RECT r = {x, y, x + width, y + height};
  ScopedGdiObject<HBRUSH> brush(CreateSolidBrush(colour));
  if (brush) FillRect(dc, &r, brush.get());
}

Gdiplus::Color opaque(COLORREF colour) {
  return Gdiplus::Color(255, GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

}  // namespace

// Defined here because the header only forward-declares Bitmap, and deleting an incomplete type
// would not run its destructor properly.
void QuilloraGUIWin::IconDeleter::operator()(Gdiplus::Bitmap* picture) const { delete picture; }

QuilloraGUIWin::QuilloraGUIWin() : environment_(&GuiEnvironment::system()) { lookUpBaseDpi(); }

QuilloraGUIWin::~QuilloraGUIWin() = default;

// Null goes back to the system environment. Only the base DPI is read again; the DPI of an
// existing window stays until the next check.
void QuilloraGUIWin::setEnvironment(GuiEnvironment* environment) {
  environment_ = environment ? environment : &GuiEnvironment::system();
  lookUpBaseDpi();
}

void QuilloraGUIWin::lookUpBaseDpi() {
  // 96 stays in force if the environment leaves the values untouched.
  UINT x = 96, y = 96;
  environment_->monitorDpi(MonitorFromWindow(nullptr, MONITOR_DEFAULTTOPRIMARY), &x, &y);
  baseDpiX_ = x;
  baseDpiY_ = y;
}

// Takes ownership and frees the previous icon; nothing is repainted here.
void QuilloraGUIWin::setIcon(Gdiplus::Bitmap* picture) { icon_.reset(picture); }

int QuilloraGUIWin::highlight(CaptionButton button) const {
  if (button == kMaximizeButton) return maximizeHighlight_.current();
  if (button == kMinimizeButton) return minimizeHighlight_.current();
  return closeHighlight_.current();
}

// Any value other than maximize or minimize, kNoButton included, yields the close highlight, so
// callers compare the button first where that matters.
quillora::gui::CaptionHighlight& QuilloraGUIWin::highlightOf(CaptionButton button) {
  if (button == kMaximizeButton) return maximizeHighlight_;
  if (button == kMinimizeButton) return minimizeHighlight_;
  return closeHighlight_;
}

// All the bits must be set. WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so a window with
// only a border does not count as captioned.
bool QuilloraGUIWin::hasStyle(DWORD bits) const {
  return window_ && window_->GetSafeHwnd() && (window_->GetStyle() & bits) == bits;
}

bool QuilloraGUIWin::hasButton(CaptionButton button) const {
  if (button == kCloseButton) return true;
  return hasStyle(button == kMaximizeButton ? WS_MAXIMIZEBOX : WS_MINIMIZEBOX);
}

// Layout, hit testing and painting all take the caption height from here, which keeps the drawn
// buttons and their click areas in step.
int QuilloraGUIWin::captionHeight() const {
  // Before the window has its DPI it is laid out for the primary monitor's.
  const unsigned dpi = dpiY_ ? dpiY_ : baseDpiY_;
  return environment_->systemMetricForDpi(SM_CYCAPTION, dpi, baseDpiY_);
}

// Starts from the primary monitor's DPI so that checkMonitorDpi has a nonzero value to scale from.
// The final SWP_FRAMECHANGED forces a WM_NCCALCSIZE even when the size is unchanged, and that
// recomputes contentRect_.
void QuilloraGUIWin::updateDpi() {
  dpiX_ = baseDpiX_;
  dpiY_ = baseDpiY_;
  checkMonitorDpi();
  if (window_) window_->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE);
}

COLORREF QuilloraGUIWin::getBackgroundColor() { return GetSysColor(COLOR_MENU); }

int QuilloraGUIWin::getCaptionFont(LOGFONTW* out) {
  *out = LOGFONTW{};
  SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof(LOGFONTW), out, 0);
  // A positive lfHeight asks GDI for a cell height: a caption of 23 gives 23 * 3 / 4 = 17.
  out->lfHeight = captionHeight() * 3 / 4;
  return out->lfHeight;
}

void QuilloraGUIWin::paintClient(CDC*, RECT) {}

void QuilloraGUIWin::setDpi(unsigned x, unsigned y) {
  dpiX_ = x;
  dpiY_ = y;
}

void QuilloraGUIWin::frameCreated(CWnd* framed) {
  // Set before updateDpi, which reaches the window through this pointer.
  window_ = framed;
  updateDpi();
}

// The timer is stopped while the handle still exists; clearing window_ then makes late frame calls
// return early.
void QuilloraGUIWin::frameDestroyed() {
  if (frameTimer_ && window_ && window_->GetSafeHwnd()) window_->KillTimer(frameTimer_);
  frameTimer_ = 0;
  window_ = nullptr;
}

void QuilloraGUIWin::frameActivated(BOOL activeNow) {
  // Losing activation cancels a held button, so a later release does not trigger it.
  if (!activeNow) pressedButton_ = kNoButton;
  active_ = activeNow;
}

// Needs a live window_; callers check it first. The content rectangle is as fresh as the last
// calcFrame.
QuilloraGUIWin::Rects QuilloraGUIWin::screenRects() const {
  Rects r = {};
  const HWND hwnd = window_->GetSafeHwnd();
  GetWindowRect(hwnd, &r.window);
  RECT client;
  GetClientRect(hwnd, &client);
  r.client = clientToScreen(hwnd, client);
  r.content = clientToScreen(hwnd, contentRect_);
  return r;
}

// Example: window (0, 0, 800, 600) and default client (8, 31, 792, 592). The top returns to 0, so
// the client is 784 by 592. The content starts 8 down to match the bottom border, then a caption
// of 23 moves it to 31.
void QuilloraGUIWin::calcFrame(const RECT& before, RECT* after) {
  after->top = before.top;
  RECT content = {0, 0, after->right - after->left, after->bottom - after->top};
  // A top margin as thick as the bottom border.
  content.top += before.bottom - after->bottom;
  if (hasStyle(WS_THICKFRAME) && !hasStyle(WS_MAXIMIZE)) {
    // The frame grows with the DPI; the content keeps the 96-DPI frame's place.
    const auto frame = [&](int index, unsigned dpi, unsigned base) {
      // Only the growth over the 96-DPI frame becomes a margin: 6 against 4 adds 2 on each side,
      // and 96 DPI adds nothing.
      return std::max(
          0, environment_->systemMetricForDpi(index, dpi, base) - environment_->systemMetricForDpi(index, 96, base));
    };
    const int x = frame(SM_CXFRAME, dpiX_ ? dpiX_ : baseDpiX_, baseDpiX_);
    const int y = frame(SM_CYFRAME, dpiY_ ? dpiY_ : baseDpiY_, baseDpiY_);
    InflateRect(&content, -x, -y);
  }
  if (hasStyle(WS_CAPTION)) content.top += captionHeight();
  contentRect_ = content;
}

int QuilloraGUIWin::hitTestFrame(int x, int y) {
  if (!window_ || !window_->GetSafeHwnd()) return HTNOWHERE;
  const Rects r = screenRects();
  quillora::gui::FrameHitInput in;
  in.window = toIRect(r.window);
  in.content = toIRect(r.content);
  in.caption = captionHeight();
  in.thickFrame = hasStyle(WS_THICKFRAME);
  in.minMaxBox = hasStyle(WS_MINIMIZEBOX) || hasStyle(WS_MAXIMIZEBOX);
  in.icon = icon_ != nullptr;
  in.rtl = rtl_ != FALSE;
  // Kept because checkMonitorDpi uses it to tell whether a held mouse button is dragging or sizing
  // the frame.
  lastHitTest_ = quillora::gui::hitTestFrame(in, x, y);
  return lastHitTest_;
}

void QuilloraGUIWin::updateCaptionHover(int x, int y) {
  if (!window_ || !window_->GetSafeHwnd()) return;
  const Rects r = screenRects();
  const uint32_t now = environment_->now();
  const CaptionButton over =
      quillora::gui::captionButtonAt(toIRect(r.client), r.content.top, captionHeight(), rtl_ != FALSE, x, y);
  // A button under the pointer rises only if the style has it, it is not rising already, and no
  // other button is held. The rest fall.
  for (CaptionButton button : {kCloseButton, kMaximizeButton, kMinimizeButton}) {
    quillora::gui::CaptionHighlight& h = highlightOf(button);
    if (button != over) {
      h.fall(now);
    } else if (hasButton(button) && !h.rising() && (pressedButton_ == kNoButton || pressedButton_ == button)) {
      // One timer serves all three buttons; onFrameTimer stops it once they have settled.
      if (!frameTimer_) frameTimer_ = window_->SetTimer(kFrameTimerId, kFrameTimerMs);
      h.rise(now);
    }
  }
  captionHover_ = over != kNoButton;
  // A release outside the window may never reach onFrameLButtonUp, so the held state is dropped at
  // the next move with the mouse button up.
  if (!environment_->leftButtonDown()) pressedButton_ = kNoButton;
}

// Ignores timers that belong to the window's other code, since the handler passes every WM_TIMER
// here.
void QuilloraGUIWin::onFrameTimer(UINT_PTR id) {
  if (!frameTimer_ || id != frameTimer_ || !window_) return;
  if (captionHover_) {
    // The pointer may have left the buttons without a WM_NCMOUSEMOVE.
    const Rects r = screenRects();
    const POINT p = environment_->cursorPos();
    if (!quillora::gui::nearCaptionButtons(toIRect(r.client), r.content.top, rtl_ != FALSE, p.x, p.y)) {
      updateCaptionHover(p.x, p.y);
    }
  }
  const uint32_t now = environment_->now();
  bool changed = false;
  // The |= does not short-circuit, so each highlight advances on every tick even after one has
  // changed.
  for (CaptionButton button : {kCloseButton, kMaximizeButton, kMinimizeButton})
    changed |= highlightOf(button).step(now);
  // While the pointer rests on a fully lit button the timer keeps running, but nothing is
  // repainted.
  if (changed) paintFrame();
  if (!captionHover_ && closeHighlight_.settled() && maximizeHighlight_.settled() && minimizeHighlight_.settled()) {
    window_->KillTimer(frameTimer_);
    frameTimer_ = 0;
  }
}

// A press is only recorded here; onFrameLButtonUp acts on it. Boxes the style lacks are not
// recorded.
void QuilloraGUIWin::onFrameLButtonDown(int x, int y) {
  if (!window_ || !window_->GetSafeHwnd()) return;
  if (!active_) active_ = TRUE;
  const Rects r = screenRects();
  const CaptionButton over =
      quillora::gui::captionButtonAt(toIRect(r.client), r.content.top, captionHeight(), rtl_ != FALSE, x, y);
  const bool maximizeBox = hasStyle(WS_MAXIMIZEBOX);
  const bool minimizeBox = hasStyle(WS_MINIMIZEBOX);
  if (over == kCloseButton) {
    pressedButton_ = kCloseButton;
  } else if (minimizeBox || maximizeBox) {
    if (over == kMaximizeButton && maximizeBox) pressedButton_ = kMaximizeButton;
    if (over == kMinimizeButton && minimizeBox) pressedButton_ = kMinimizeButton;
  } else {
    pressedButton_ = kNoButton;
  }
  // Shows the pressed shade at once instead of waiting for a highlight step.
  paintFrame();
}

void QuilloraGUIWin::onFrameLButtonUp(int x, int y) {
  if (!window_ || !window_->GetSafeHwnd() || pressedButton_ == kNoButton) return;
  const Rects r = screenRects();
  const CaptionButton over =
      quillora::gui::captionButtonAt(toIRect(r.client), r.content.top, captionHeight(), rtl_ != FALSE, x, y);
  // Sliding off the pressed button before letting go cancels the click.
  if (over != pressedButton_) return;
  if (over == kCloseButton) {
    // Posted, not sent: the message handler still calls Default() on this window after returning
    // from here, so it must not be destroyed yet.
    window_->PostMessage(WM_CLOSE);
  } else if (over == kMinimizeButton && hasStyle(WS_MINIMIZEBOX)) {
    window_->ShowWindow(SW_MINIMIZE);
  } else if (over == kMaximizeButton && hasStyle(WS_MAXIMIZEBOX)) {
    window_->ShowWindow(IsZoomed(window_->GetSafeHwnd()) ? SW_SHOWNORMAL : SW_SHOWMAXIMIZED);
  }
}

void QuilloraGUIWin::checkMonitorDpi() {
  // A DPI of 0 marks a window still being created; position messages that arrive then must not
  // rescale it.
  if (!dpiX_ || !dpiY_ || !window_ || !window_->GetSafeHwnd()) return;
  const HWND hwnd = window_->GetSafeHwnd();
  const HMONITOR monitor = MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST);
  // Starting from the current values makes an environment that supplies none count as no change.
  UINT newX = dpiX_, newY = dpiY_;
  environment_->monitorDpi(monitor, &newX, &newY);
  if (newX == dpiX_ && newY == dpiY_) return;
  const unsigned oldX = dpiX_, oldY = dpiY_;
  // Stored before SetWindowPlacement, which sends WM_WINDOWPOSCHANGED and so calls this method
  // again; the nested call then finds equal DPIs and returns.
  dpiX_ = newX;
  dpiY_ = newY;

  MONITORINFO info = {};
  info.cbSize = sizeof info;
  GetMonitorInfoW(monitor, &info);
  WINDOWPLACEMENT placement = {};
  placement.length = sizeof placement;
  // The placement holds the restored rectangle, so a maximized window is rescaled for when it is
  // restored and stays maximized now.
  GetWindowPlacement(hwnd, &placement);
  // The placement of a window without WS_EX_TOOLWINDOW is in workspace coordinates.
  POINT workspace = {0, 0};
  if (!(window_->GetExStyle() & WS_EX_TOOLWINDOW)) {
    MONITORINFO primary = {};
    primary.cbSize = sizeof primary;
    GetMonitorInfoW(MonitorFromWindow(nullptr, MONITOR_DEFAULTTOPRIMARY), &primary);
    workspace = {primary.rcWork.left - primary.rcMonitor.left, primary.rcWork.top - primary.rcMonitor.top};
  }

  quillora::gui::DpiRescaleInput in;
  // Workspace coordinates start at the work area. With a 40-pixel taskbar on top, a stored top of
  // 100 is 140 on the screen; the offset is taken off again before the placement is written.
  in.normal = toIRect(offsetRect(placement.rcNormalPosition, workspace.x, workspace.y));
  in.monitor = toIRect(info.rcMonitor);
  // Going from 96 to 144 DPI gives a factor of 1.5.
  in.scaleX = static_cast<float>(newX) / static_cast<float>(oldX);
  in.scaleY = static_cast<float>(newY) / static_cast<float>(oldY);
  // Hit codes above HTCLIENT, such as HTCAPTION, lie on the frame.
  in.atPointer = environment_->leftButtonDown() && lastHitTest_ > HTCLIENT;
  const POINT pointer = environment_->cursorPos();
  in.pointerX = pointer.x;
  in.pointerY = pointer.y;
  // The callback tells whether a candidate rectangle still belongs to the monitor whose DPI was
  // just adopted.
  const IRect scaled = quillora::gui::rescaleForDpi(in, [&](const IRect& r) {
    const RECT rect = toRect(r);
    return MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST) == monitor;
  });
  placement.rcNormalPosition = offsetRect(toRect(scaled), -workspace.x, -workspace.y);
  // A hidden window (one rescaled while it is made) stays hidden.
  if (!window_->IsWindowVisible()) placement.showCmd = SW_HIDE;
  SetWindowPlacement(hwnd, &placement);
  // Called last, so overrides see the new DPI and the moved window.
  onDpiChanged(newX, newY, oldX, oldY);
}

BOOL QuilloraGUIWin::centerOn(const RECT* area, BOOL show) {
  if (!window_ || !window_->GetSafeHwnd() || !area) return FALSE;
  const HWND hwnd = window_->GetSafeHwnd();
  UINT newX = dpiX_, newY = dpiY_;
  environment_->monitorDpi(MonitorFromRect(area, MONITOR_DEFAULTTONEAREST), &newX, &newY);
  RECT current;
  GetWindowRect(hwnd, &current);
  unsigned width = static_cast<unsigned>(current.right - current.left);
  unsigned height = static_cast<unsigned>(current.bottom - current.top);
  // A window without its DPI yet is only centred.
  const bool rescale = dpiX_ && dpiY_ && (newX != dpiX_ || newY != dpiY_);
  const unsigned oldX = dpiX_, oldY = dpiY_;
  if (rescale) {
    // Multiplying first keeps the precision: 144 * 801 / 96 = 1201.
    width = newX * width / dpiX_;
    height = height * newY / dpiY_;
    // Stored before MoveWindow for the same reason as in checkMonitorDpi: the move triggers
    // another DPI check.
    dpiX_ = newX;
    dpiY_ = newY;
  }
  const int w = static_cast<int>(width), h = static_cast<int>(height);
  // In an area 1920 wide, a width of 1200 starts 360 from the left. A window larger than the area
  // overhangs it on both sides.
  window_->MoveWindow(area->left + (area->right - area->left - w) / 2, area->top + (area->bottom - area->top - h) / 2, w,
                     h, FALSE);
  if (rescale) onDpiChanged(newX, newY, oldX, oldY);
  BOOL result = window_->SetForegroundWindow();
  if (show) result = window_->ShowWindow(SW_SHOW);
  return result;
}

void QuilloraGUIWin::paintFrame() {
  if (!window_ || !window_->GetSafeHwnd()) return;
  // A window context covers the borders as well as the client area.
  CWindowDC dc(window_);
  paintFrame(dc);
}

void QuilloraGUIWin::paintFrame(HDC dc) {
  if (!window_ || !window_->GetSafeHwnd() || !dc) return;
  // Refreshed before drawing, and reused by the hit tests, so clicks follow the side on which the
  // buttons were last painted.
  rtl_ = isRightToLeftLanguage() ? TRUE : FALSE;
  const HWND hwnd = window_->GetSafeHwnd();
  const Rects r = screenRects();
  const int dx = -r.window.left, dy = -r.window.top;
  // In window coordinates: client K, content R, painted frame E.
  const RECT k = offsetRect(r.client, dx, dy);
  const RECT content = offsetRect(r.content, dx, dy);
  RECT bounds;
  // Without DWM's answer (Wine, no composition) the frame is the window rectangle.
  if (!environment_->frameBounds(hwnd, &bounds)) bounds = r.window;
  const RECT e = offsetRect(bounds, dx, dy);

  const int saved = SaveDC(dc);
  // Turns off mirroring, because the left and right positions below are already worked out for
  // each direction.
  SetLayout(dc, 0);
  const COLORREF border = active_ ? GetSysColor(COLOR_HIGHLIGHT) : GetSysColor(COLOR_ACTIVEBORDER);
  const int width = k.right - k.left;
  if (hasStyle(WS_CAPTION)) {
    drawCaption(dc, k, content);
  } else if (hasStyle(WS_THICKFRAME)) {
    fillSolid(dc, k.left, k.top, width, content.top - k.top, getBackgroundColor());
  }
  if (hasStyle(WS_THICKFRAME)) {
    const COLORREF back = getBackgroundColor();
    const int contentHeight = content.bottom - content.top;
    fillSolid(dc, k.left, content.top, content.left - k.left, contentHeight, back);
    fillSolid(dc, content.right, content.top, k.right - content.right, contentHeight, back);
    fillSolid(dc, k.left, content.bottom, width, k.bottom - content.bottom, back);
  }
  // The visible border and the client's first row take the border colour.
  ExcludeClipRect(dc, k.left, k.top + 1, k.right, k.bottom);
  fillSolid(dc, e.left, e.top, e.right - e.left, e.bottom - e.top, border);
  RestoreDC(dc, saved);
}

// Composes the caption off screen and copies it in one step, which avoids flicker. If the bitmap
// cannot be created, the caption is left unpainted.
void QuilloraGUIWin::drawCaption(HDC dc, const RECT& k, const RECT& content) {
  const int band = content.top - k.top;
  const int width = k.right - k.left;
  if (band <= 1 || width <= 0) return;
  CVkBitmap picture;
  if (!picture.create(32, width, band - 1)) return;

  const int c = captionHeight();
  const int w = 2 * c;
  const bool maximized = hasStyle(WS_MAXIMIZE);
  // A maximized window shifts its caption contents down by half the space above the caption. With
  // band 31 and c 23, yOff is 4 and mid is 15 + 4 = 19.
  const int yOff = maximized ? (band - c) / 2 : 0;
  const int mid = band / 2 + yOff;
  const int g = c / 5;
  const bool right = rtl_ != FALSE;
  const COLORREF title = active_ ? RGB(255, 255, 255) : RGB(0xCC, 0xCC, 0xCC);
  {
    // This scope ends before the BitBlt, so GDI+ has finished with the bitmap's context by then.
    Gdiplus::Graphics graphics(picture.dc());
    Gdiplus::LinearGradientBrush gradient(Gdiplus::Point(0, 0), Gdiplus::Point(0, band), Gdiplus::Color(0xFF50C080),
                                          Gdiplus::Color(0xFF286040));
    graphics.FillRectangle(&gradient, 0, 0, width, band - 1);

    // The icon's side is the average of band and caption: (31 + 23) / 2 = 27.
    const int s = (band + c) / 2;
    if (icon_) graphics.DrawImage(icon_.get(), right ? width - s : 0, (band - s) / 2 + yOff, s, s);

    LOGFONTW logFont;
    getCaptionFont(&logFont);
    ScopedGdiObject<HFONT> font(CreateFontIndirectW(&logFont));
    {
      // GDI+ builds its font from the one selected in the context. The inner scope deselects it
      // before the handle is deleted.
      ScopedSelectObject selected(picture.dc(), font.get());
      Gdiplus::Font textFont(picture.dc());
      Gdiplus::SolidBrush titleBrush(opaque(title));
      // With an icon the title keeps one icon width free at both ends, otherwise a tenth of that.
      const float k1 = icon_ ? 1.0f : 0.1f;
      const Gdiplus::RectF layout(k1 * s, static_cast<float>(yOff), width - 2 * k1 * s, static_cast<float>(band - 1));
      Gdiplus::StringFormat format;
      format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
      format.SetAlignment(right ? Gdiplus::StringAlignmentFar : Gdiplus::StringAlignmentNear);
      const CString text = window_->GetWindowText();
      graphics.DrawString(text.GetString(), -1, &textFont, layout, &format, &titleBrush);
    }

    Gdiplus::Pen white(Gdiplus::Color(0xFFFFFFFF), 1.0f);
    Gdiplus::Pen grey(Gdiplus::Color(0xFFAAAAAA), 1.0f);
    const bool minimizeBox = hasStyle(WS_MINIMIZEBOX);
    const bool maximizeBox = hasStyle(WS_MAXIMIZEBOX);
    // A button that the style has is filled by its highlight and drawn white; one it
    // lacks is drawn grey and stays inert.
    const auto buttonPen = [&](bool present, CaptionButton button, int cell) -> Gdiplus::Pen* {
      if (!present) return &grey;
      // At highlight 50 the black overlay has alpha 16 under the pointer and 32 when pressed.
      const int alpha = (pressedButton_ == button ? 64 : 32) * highlightOf(button).current() / 100;
      Gdiplus::SolidBrush fill(Gdiplus::Color(static_cast<BYTE>(alpha), 0, 0, 0));
      graphics.FillRectangle(&fill, cell, 0, w, band);
      return &white;
    };
    // With neither box both buttons are left out; with one, the other is drawn grey.
    if (minimizeBox || maximizeBox) {
      // Cells count inward from the close button's edge. At width 400 and w 46, minimize fills 262
      // to 308 with its centre at 285; right to left it starts at 92 with its centre at 115.
      int cx = right ? 2 * w + w / 2 : width - 2 * w - w / 2;
      Gdiplus::Pen* pen = buttonPen(minimizeBox, kMinimizeButton, right ? 2 * w : width - 3 * w);
      graphics.DrawLine(pen, cx - g, mid, cx + g, mid);

      cx = right ? w + w / 2 : width - w - w / 2;
      pen = buttonPen(maximizeBox, kMaximizeButton, right ? w : width - 2 * w);
      if (!maximized) {
        graphics.DrawRectangle(pen, cx - g, mid - g, 2 * g, 2 * g);
      } else {
        // The restore glyph: a front window and the corner of one behind it.
        const int d = g / 2;
        // With g = 4 and d = 2 the front square runs from (cx - 4, mid - 2) to (cx + 2, mid + 4),
        // and the one behind sits 2 up and 2 right.
        graphics.DrawRectangle(pen, cx - g, mid - d, g + d, g + d);
        graphics.DrawLine(pen, cx - d, mid - g, cx - d, mid - g + d);
        graphics.DrawLine(pen, cx - d, mid - g, cx + g, mid - g);
        graphics.DrawLine(pen, cx + g, mid - g, cx + g, mid + g - d);
        graphics.DrawLine(pen, cx + d, mid + g - d, cx + g, mid + g - d);
      }
    }

    // Full highlight gives alpha 255, or 128 while pressed, so a held close button looks paler.
    const int alpha = closeHighlight_.current() * (pressedButton_ == kCloseButton ? 128 : 255) / 100;
    Gdiplus::SolidBrush red(Gdiplus::Color(static_cast<BYTE>(alpha), 0xE8, 0x11, 0x23));
    graphics.FillRectangle(&red, right ? 0 : width - w, 0, w, band);
    // The cross shifts left by a quarter of the content's right margin: 2 pixels for a margin of
    // 8.
    const int m = k.right - content.right;
    const int cx = right ? w / 2 - m / 4 : width - w / 2 - m / 4;
    graphics.DrawLine(&white, cx - g, mid - g, cx + g, mid + g);
    graphics.DrawLine(&white, cx - g, mid + g, cx + g, mid - g);
  }
  // Placed one row down, because paintFrame gives the client's first row the border colour.
  BitBlt(dc, k.left, k.top + 1, width, band - 1, picture.dc(), 0, 0, SRCCOPY);
}

}  // namespace platform_windows
