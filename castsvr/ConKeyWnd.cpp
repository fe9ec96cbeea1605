/*
 * Draws the connection key into a memory bitmap and hands it to a layered window, whose timer
 * fades and finally destroys it. create makes the window and starts the clock, showKey renders the
 * bitmap and restarts the clock, and place sends bitmap, position and opacity to the system. Once
 * the fade is over the window is gone, and showKey does nothing until create is called again.
 */
#include "castsvr/ConKeyWnd.h"

#include <algorithm>

#include "castsvr/KeyFade.h"
#include "classlib/CString.h"
#include "platform/Log.h"

namespace castsvr {

namespace {

const wchar_t kClass[] = L"Quillora 3.0 : Connection-key";

ATOM registerClass() {
  static const ATOM atom = [] {
    WNDCLASSEXW c{};
    c.cbSize = sizeof c;
    c.lpfnWndProc = DefWindowProcW;  // replaced per window below
    c.hInstance = GetModuleHandleW(nullptr);
    c.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    c.lpszClassName = kClass;
    return RegisterClassExW(&c);
  }();
  return atom;
}

// The key as shown: "ABCD EFGH". The gap is drawn, it is no part of the key.
CString shownKey(const std::string& key) {
  std::string text = key;
  // A key of another length is shown without a gap.
  if (text.size() == 8) text.insert(4, " ");
  return CString::fromUtf8(text);
}

}  // namespace

ConKeyWnd::~ConKeyWnd() { destroy(); }

bool ConKeyWnd::create(HWND owner, const RECT& placement) {
  registerClass();
  placement_ = placement;
  window_ = CreateWindowExW(WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kClass,
                            L"Connection-key", WS_POPUP, 0, 0, 100, 200, owner, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
  if (!window_) {
    quillora::logInfo(QX_HERE, "CSvr::ConKeyWnd", "Creating fail");
    return false;
  }
  // The object pointer is stored before the procedure is swapped, so the new procedure finds it
  // from its first message on.
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ConKeyWnd::procedure));
  // Starts the clock before the timer; with lastShown_ still 0, the first tick could take the key
  // for long expired and destroy the window. If no key follows, the window goes after 30 s.
  lastShown_ = system_.now();
  SetTimer(window_, kTimer, kTickMs, nullptr);
  // The key shows while the client's user types it, maybe on this very display: the
  // window they type into keeps the keyboard.
  ShowWindow(window_, SW_SHOWNOACTIVATE);
  return true;
}

void ConKeyWnd::releaseBitmap() {
  if (memory_) {
    // A bitmap cannot be deleted while selected into a DC, so the old one is put back first.
    SelectObject(memory_, oldBitmap_);
    DeleteDC(memory_);
    memory_ = nullptr;
  }
  if (bitmap_) {
    DeleteObject(bitmap_);
    bitmap_ = nullptr;
  }
  size_ = SIZE{0, 0};
}

void ConKeyWnd::destroy() {
  if (window_) {
    KillTimer(window_, kTimer);
    HWND w = window_;
    // Cleared before DestroyWindow, so code reached from the messages it sends already sees no
    // window.
    window_ = nullptr;
    DestroyWindow(w);
  }
  releaseBitmap();
}

void ConKeyWnd::showKey(const std::string& key) {
  if (!window_) return;
  lastShown_ = system_.now();
  opacity_ = 255;
  const LONG s = std::min(placement_.right - placement_.left, placement_.bottom - placement_.top);
  // The text scales with the display's shorter side: 800 pixels give a height of 20 and, below, a
  // margin of 15.
  const int h = static_cast<int>(s * 0.025);
  HDC screen = GetDC(nullptr);
  // Frees the previous key's DC and bitmap, which would leak when the members are overwritten.
  releaseBitmap();
  memory_ = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  HFONT font = CreateFontW(-h, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, PROOF_QUALITY, DEFAULT_PITCH, L"Gothic");
  HGDIOBJ oldFont = SelectObject(memory_, font);
  const CString text = shownKey(key);
  SIZE textSize{0, 0};
  // Measured with the font already selected, since the extent depends on it and sets the bitmap's
  // size.
  GetTextExtentPoint32W(memory_, text.GetString(), text.GetLength(), &textSize);
  const int m = h * 3 / 4;
  size_ = SIZE{textSize.cx + 2 * m, textSize.cy + 2 * m};

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = size_.cx;
  // A negative height makes the rows run top-down.
  info.bmiHeader.biHeight = -size_.cy;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  bitmap_ = CreateDIBSection(memory_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  oldBitmap_ = SelectObject(memory_, bitmap_);
  RECT all{0, 0, size_.cx, size_.cy};
  HBRUSH fill = CreateSolidBrush(kBackground);
  FillRect(memory_, &all, fill);
  DeleteObject(fill);
  SetBkMode(memory_, TRANSPARENT);
  SetTextColor(memory_, RGB(255, 255, 255));
  RECT textRect{m, m, m + textSize.cx, m + textSize.cy};
  DrawTextW(memory_, text.GetString(), text.GetLength(), &textRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  // The font has to leave the DC before it can be deleted.
  SelectObject(memory_, oldFont);
  DeleteObject(font);
  // GDI leaves the alpha bytes 0; Wine composes them as transparent even without
  // per-pixel alpha, so the key would not show there. Every pixel is opaque.
  GdiFlush();
  auto* pixel = static_cast<uint8_t*>(bits);
  for (LONG i = 0; pixel && i < size_.cx * size_.cy; ++i) pixel[4 * i + 3] = 0xFF;
  place();
}

void ConKeyWnd::place() {
  if (!window_ || !memory_) return;
  const LONG s = std::min(placement_.right - placement_.left, placement_.bottom - placement_.top);
  // Flush with the right edge and 5 % of the shorter side above the bottom: on 1280 x 800 the
  // window's lower edge is at y 760.
  const POINT position{placement_.right - size_.cx, placement_.bottom - static_cast<LONG>(s * 0.05) - size_.cy};
  system_.updateLayeredWindow(window_, position, size_, memory_, static_cast<BYTE>(opacity_));
}

void ConKeyWnd::setPlacement(const RECT& placement) {
  // The bitmap keeps its size until the next showKey; only the position changes here.
  placement_ = placement;
  place();
}

void ConKeyWnd::fadeNow() {
  if (!window_) return;
  const uint32_t now = system_.now();
  // Sets the elapsed time to exactly 28000 ms, so the next ticks begin the fade. A fade already
  // running is left alone, or it would start over.
  if (now - lastShown_ < kKeyVisibleMs) lastShown_ = now - kKeyVisibleMs;
}

void ConKeyWnd::onTimer() {
  const int32_t value = keyOpacity(system_.now() - lastShown_);
  if (value < 0) {
    destroy();
    return;
  }
  // Skips the window update while the opacity stands still, as it does for the first 28 s.
  if (value != opacity_) {
    opacity_ = value;
    place();
  }
}

LRESULT CALLBACK ConKeyWnd::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<ConKeyWnd*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self && message == WM_TIMER && wParam == kTimer) {
    self->onTimer();
    return 0;
  }
  // A click on the key must not activate its window and take the keyboard from another.
  if (message == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace castsvr
