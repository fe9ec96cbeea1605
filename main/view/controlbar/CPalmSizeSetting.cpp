/*
 * Runs the touch size setting window: touch and pointer messages become a position and a contact
 * size, which go through touchDown, touchMove and touchUp into measure_. Creating the window
 * registers it for touch, resets the measurement and starts a timer, and WM_DESTROY ends the timer
 * and the registration. Each timer tick and each contact asks for a repaint, and paintClient draws
 * the whole content from measure_, message_ and the time since the start. A down in the confirm
 * stage hands the palm size to the bar's listener and closes the window.
 */
#include "main/view/controlbar/CPalmSizeSetting.h"

// gdiplus.h needs the property ids that WIN32_LEAN_AND_MEAN leaves out.
#include <objidl.h>
#include <propidl.h>

#include <gdiplus.h>

#include "platform/Log.h"
#include "platform/view/controlbar/BarTexts.h"
#include "platform_windows/gdi/LoadPngBitmap.h"
#include "platform_windows/gui/GuiEnvironment.h"
#include "platform_windows/input/TouchRegistration.h"

namespace main {
namespace view {
namespace controlbar {

namespace {

constexpr int32_t kStripPicture = 1105;
// Cells are counted from 0 down the strip, each as wide as the strip and twice as high.
constexpr int32_t kPenCell = 3;
constexpr int32_t kEraserCell = 4;

CString windowText(quillora::view::controlbar::ControlBar* bar, const char* key, const char* english) {
  const quillora::os::Utf16String text = quillora::view::controlbar::barText(bar, "TouchMode", key, english);
  // wchar_t is 16 bits on Windows, so the UTF-16 text can be read as it is. CString takes its own
  // copy, which outlives text.
  return CString(reinterpret_cast<const wchar_t*>(text.c_str()));
}

}  // namespace

CPalmSizeSetting::CPalmSizeSetting(quillora::view::controlbar::ControlBar* bar,
                                   const platform_windows::TouchEntryPoints& entryPoints)
    : CWindowOnControlBar(bar ? &bar->windowOnBarSlot() : nullptr), barFrame_(bar), entryPoints_(entryPoints) {}

CPalmSizeSetting::~CPalmSizeSetting() {
  // The window goes while this object is whole (WM_DESTROY needs the timer and the touch
  // registration).
  if (m_hWnd) DestroyWindow();
}

BOOL CPalmSizeSetting::create(CWnd* parent) {
  HMONITOR monitor = MonitorFromWindow(parent ? parent->GetSafeHwnd() : nullptr, MONITOR_DEFAULTTONEAREST);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  GetMonitorInfoW(monitor, &info);
  const RECT& m = info.rcMonitor;
  // The mean of the whole monitor's width and height, 1500 for 1920 x 1080, sets the scale of the
  // contact circle in paintClient. The window itself is placed by the work area, which leaves out
  // the taskbar.
  monitorSize_ = (m.right - m.left + m.bottom - m.top) / 2;
  const RECT& w = info.rcWork;
  const TouchSizeRect r = touchSizeWindowRect({w.left, w.top, w.right, w.bottom});
  const CString windowClass = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, LoadCursor(nullptr, IDC_ARROW), nullptr);
  // WM_CREATE arrives inside this call, so onCreate has already run when it returns.
  if (!CreateEx(0, windowClass, L"", WS_POPUP | WS_VISIBLE | WS_CAPTION, CRect(r.left, r.top, r.right, r.bottom),
                parent, 0)) {
    quillora::logInfo(QX_HERE, "PSS", "Creating fail");
    return FALSE;
  }
  return TRUE;
}

void CPalmSizeSetting::updateDpi() {
  // The monitor's effective DPI rather than the base DPI.
  UINT dpiX = 96, dpiY = 96;
  environment().monitorDpi(MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &dpiX,
                                                        &dpiY);
  // The new DPI is set first; SWP_FRAMECHANGED then makes Windows work out the frame again without
  // moving or resizing the window.
  setDpi(dpiX, dpiY);
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
}

LRESULT CPalmSizeSetting::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCHITTEST: {
      // The window cannot be dragged by its caption.
      const LRESULT hit = CWindowOnControlBar::WindowProc(message, wParam, lParam);
      return hit == HTCAPTION ? HTNOWHERE : hit;
    }
    case WM_CREATE: {
      const LRESULT result = CWindowOnControlBar::WindowProc(message, wParam, lParam);
      // The base class goes first. A result of -1 refuses the window, so no timer or touch
      // registration is started for it.
      if (result != -1) onCreate();
      return result;
    }
    case WM_DESTROY:
      // Runs before the base class handles the message, while m_hWnd is still valid for KillTimer
      // and the touch registration.
      onDestroy();
      break;
    case WM_TIMER:
      // A timer with another id goes on to the base class.
      if (wParam == kTimer) {
        InvalidateRect(nullptr, FALSE);
        return 0;
      }
      break;
    case WM_TOUCH:
      onTouch(wParam, lParam);
      return 0;
    case WM_POINTERDOWN:
    case WM_POINTERUPDATE:
    case WM_POINTERUP:
      onPointer(message, wParam);
      return 0;
    default:
      break;
  }
  return CWindowOnControlBar::WindowProc(message, wParam, lParam);
}

void CPalmSizeSetting::onCreate() {
  ::SetWindowTextW(m_hWnd, windowText(barFrame_, "Touch Size Setting", "Touch Size Setting"));
  // May be null when the picture cannot be loaded; drawDemo then draws nothing and the rest of the
  // window still works.
  stripImage_ = platform_windows::loadPngBitmap(kStripPicture);
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  GetVersionExW(&version);
#pragma GCC diagnostic pop
  platform_windows::registerForTouch(entryPoints_, m_hWnd, version.dwMajorVersion, version.dwMinorVersion);
  measure_ = PalmSizeMeasure();
  // The demonstration's two-second cycle counts from here.
  startTick_ = environment().now();
  timerId_ = ::SetTimer(m_hWnd, kTimer, kTimerMs, nullptr);
}

void CPalmSizeSetting::onDestroy() {
  if (backBuffer_.dc()) backBuffer_.release();
  if (timerId_) ::KillTimer(m_hWnd, kTimer);
  timerId_ = 0;
  entryPoints_.unregisterTouchWindow(m_hWnd);
}

void CPalmSizeSetting::onTouch(WPARAM wParam, LPARAM lParam) {
  const HTOUCHINPUT handle = reinterpret_cast<HTOUCHINPUT>(lParam);
  TOUCHINPUT input{};
  // Only the first contact of the message measures.
  if (LOWORD(wParam) < 1 || !entryPoints_.getTouchInputInfo(handle, 1, &input, sizeof input)) return;
  RECT window{};
  GetWindowRect(&window);
  // Touch positions are in hundredths of a screen pixel: an x of 64000 with the window's left at
  // 600 gives 40.
  const int32_t x = input.x / 100 - window.left;
  const int32_t y = input.y / 100 - window.top;
  // The mean of the contact's width and height in pixels. Dividing by 200 covers both the
  // hundredths and the mean: 3000 and 5000 give 40.
  const float size = static_cast<float>(input.cxContact + input.cyContact) / 200.0f;
  if (input.dwFlags & TOUCHEVENTF_DOWN) {
    ShowCursor(FALSE);
    touchDown(x, y, size);
  }
  if (input.dwFlags & TOUCHEVENTF_MOVE) touchMove(size, x, y);
  if (input.dwFlags & TOUCHEVENTF_UP) touchUp();
  entryPoints_.closeTouchInputHandle(handle);
}

void CPalmSizeSetting::onPointer(UINT message, WPARAM wParam) {
  const UINT32 id = GET_POINTERID_WPARAM(wParam);
  POINTER_INFO info{};
  if (!entryPoints_.getPointerInfo(id, &info)) return;
  POINT at = info.ptPixelLocation;
  ScreenToClient(&at);
  // An up needs no size, as the stroke is judged by the bands already filled.
  if (message == WM_POINTERUP) {
    touchUp();
    return;
  }
  // Stays 0 for a pen, a mouse or a failed query, and a band filled with 0 still counts as empty.
  float size = 0;
  POINTER_INPUT_TYPE type = PT_POINTER;
  POINTER_TOUCH_INFO touch{};
  if (entryPoints_.getPointerType(id, &type) && type == PT_TOUCH && entryPoints_.getPointerTouchInfo(id, &touch)) {
    const RECT& c = touch.rcContact;
    // The same mean as in onTouch, but rcContact is already in whole pixels: 30 x 50 gives 40.
    size = static_cast<float>((c.right - c.left) + (c.bottom - c.top)) / 2.0f;
  }
  if (message == WM_POINTERDOWN) {
    ShowCursor(FALSE);
    touchDown(at.x, at.y, size);
  } else {
    touchMove(size, at.x, at.y);
  }
}

void CPalmSizeSetting::touchDown(int32_t x, int32_t y, float size) {
  float palm = 0;
  // True only in the confirm stage. Without a bar or listener the value goes nowhere, yet the
  // window still closes. WM_CLOSE is posted rather than sent, so the window is not destroyed while
  // its own input handler is still running.
  if (measure_.down(x, y, size, &palm)) {
    if (barFrame_ && barFrame_->barListener()) barFrame_->barListener()->setScale(palm);
    ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
    return;
  }
  repaint();
}

void CPalmSizeSetting::touchMove(float size, int32_t x, int32_t y) {
  const RECT& content = contentRect();
  measure_.move(size, x, y, content.top, content.bottom);
  repaint();
}

void CPalmSizeSetting::touchUp() {
  // Kept from before up(), which may change the stage; the two tests below compare old and new.
  const int32_t stage = measure_.stage();
  measure_.up();
  // A measured pen stroke answers the last warning: it would cover the eraser's instruction.
  if (stage == PalmSizeMeasure::kPen && measure_.stage() == PalmSizeMeasure::kEraser) message_ = CString();
  // Eraser back to pen means the eraser was not larger than the pen. Seven equal bands bring up
  // the warning, and other results clear it. A stroke that missed a band keeps the stage, so the
  // message stays too.
  if (stage == PalmSizeMeasure::kEraser && measure_.stage() == PalmSizeMeasure::kPen) {
    message_ = measure_.noSizeWarning()
                   ? windowText(barFrame_, "TM_NOSIZE",
                                "Unable to get touch size information.\nMake sure that this touch product\nsupports "
                                "the size information\nof a touched object.")
                   : CString();
  }
  repaint();
}

void CPalmSizeSetting::repaint() {
  if (m_hWnd) InvalidateRect(nullptr, FALSE);
}

void CPalmSizeSetting::drawDemo(HDC dc, int32_t W, int32_t H, uint32_t t) {
  const int32_t stage = measure_.stage();
  if (!stripImage_ || stage == PalmSizeMeasure::kConfirm) return;
  const TouchSizeDemoFrame frame = touchSizeDemoFrame(t, W, H);
  if (!frame.drawn) return;
  const int32_t S = static_cast<int32_t>(stripImage_->GetWidth());
  const int32_t cell = stage == PalmSizeMeasure::kPen ? kPenCell : kEraserCell;
  Gdiplus::Graphics graphics(dc);
  graphics.SetPageUnit(Gdiplus::UnitPixel);
  graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
  // The turn applies first, about the picture's own top left corner, and the shift after it. In
  // the other order the shift would be turned as well and the picture would not travel straight
  // down. With W 300 the corner stands at x 114 and y 75 plus the travel.
  graphics.RotateTransform(-45.0f, Gdiplus::MatrixOrderPrepend);
  graphics.TranslateTransform(static_cast<Gdiplus::REAL>(8 * W / 21), static_cast<Gdiplus::REAL>(W / 4 + frame.travel),
                              Gdiplus::MatrixOrderAppend);
  // The source is one cell, S wide and 2S high; the pen's cell 3 starts at row 6S.
  graphics.DrawImage(stripImage_.get(), Gdiplus::Rect(0, 0, frame.width, 2 * frame.width), 0, cell * 2 * S, S, 2 * S,
                     Gdiplus::UnitPixel);
}

void CPalmSizeSetting::paintClient(CDC* dc, RECT content) {
  const int32_t W = content.right - content.left;
  const int32_t H = content.bottom - content.top;
  if (W <= 0 || H <= 0) return;
  // The buffer is kept between paints and made again only when the content size changes. If that
  // fails, nothing is painted this time.
  if (backBuffer_.width() != W || backBuffer_.height() != H) {
    if (!backBuffer_.create(32, W, H)) return;
  }
  const HDC buffer = backBuffer_.dc();
  const RECT all = {0, 0, W, H};
  HBRUSH grey = CreateSolidBrush(kBackground);
  FillRect(buffer, &all, grey);
  DeleteObject(grey);
  // The same whole-number division as in PalmSizeMeasure::move, so the stripes cover the rows that
  // are measured. Rows left over at the bottom stay grey.
  const int32_t band = H / PalmSizeMeasure::kBands;
  HBRUSH blue = CreateSolidBrush(kBandColour);
  for (int32_t i = 0; i < PalmSizeMeasure::kBands; ++i) {
    // The bands are cleared at each up, so stripes show only while a stroke is under way.
    if (measure_.band(i) <= 0.0f) continue;
    const RECT stripe = {0, i * band, W, (i + 1) * band};
    FillRect(buffer, &stripe, blue);
  }
  DeleteObject(blue);

  LOGFONTW logFont{};
  SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof logFont, &logFont, 0);
  logFont.lfHeight = W / 10;
  HFONT font = CreateFontIndirectW(&logFont);
  HGDIOBJ oldFont = SelectObject(buffer, font);
  SetBkMode(buffer, TRANSPARENT);
  const uint32_t t = (environment().now() - startTick_) % 2000u;

  struct Stage {
    const char* key;
    const char* english;
    COLORREF colour;
    // Top of the text in twentieths of the content height: 6 with H 900 gives row 270.
    int32_t top20;
  };
  // The order must follow PalmSizeMeasure::Stage, whose value is the index. The keys hold a
  // backslash and an n as two characters, which Replace below turns into a line break. COLORREF
  // keeps blue in its high byte, so 0xA00000 is a dark blue.
  static const Stage kStages[] = {{"Please drag down\\nby a PEN", "Please drag down\nby a PEN", 0, 6},
                                  {"Please drag down\\nby a ERASER", "Please drag down\nby a ERASER", 0, 11},
                                  {"Click to\\nsave the value", "Click to\nsave the value", 0xA00000, 16}};
  const Stage& stage = kStages[measure_.stage()];
  CString instruction = windowText(barFrame_, stage.key, stage.english);
  instruction.Replace(L"\\n", L"\n");
  SetTextColor(buffer, stage.colour);
  RECT textRect = {0, stage.top20 * H / 20, W, H};
  DrawTextW(buffer, instruction, -1, &textRect, DT_CENTER);
  if (measure_.stage() != PalmSizeMeasure::kConfirm && !message_.IsEmpty()) {
    CString shown = message_;
    shown.Replace(L"\\n", L"\n");
    // Dark red, as red is the low byte of a COLORREF.
    SetTextColor(buffer, 0x0000A0);
    RECT messageRect = {0, 10 * H / 20, W, H};
    DrawTextW(buffer, shown, -1, &messageRect, DT_CENTER | DT_WORDBREAK);
  }
  // A font must not be deleted while a device context still has it selected, so the old one goes
  // back first.
  SelectObject(buffer, oldFont);
  DeleteObject(font);

  drawDemo(buffer, W, H, t);
  // The size is 0 after an up, so the circle goes away with the contact.
  if (measure_.touchSize() > 0.0f) {
    // A size of 4095 would give a radius of the full monitorSize_. With 1500, a size of 100 gives
    // 36.
    const int32_t radius = static_cast<int32_t>(static_cast<float>(monitorSize_) * measure_.touchSize() / 4095.0f);
    Ellipse(buffer, measure_.touchX() - radius, measure_.touchY() - radius, measure_.touchX() + radius,
            measure_.touchY() + radius);
  }
  GdiFlush();
  // The finished picture is copied in one step, so no half-drawn frame is seen.
  BitBlt(*dc, content.left, content.top, W, H, buffer, 0, 0, SRCCOPY);
}

}  // namespace controlbar
}  // namespace view
}  // namespace main
