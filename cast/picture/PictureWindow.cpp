/*
 * Keeps a copy of one channel's decoded picture and draws it in a popup window. frameDrawn() gives
 * the window to the first token that comes, copies pixels under mutex_, then asks for a paint;
 * paint() draws that copy on the window's thread and reports a new frame through presented_.
 * channelClosed() empties the copy and frees the window for another token. An empty token_ means
 * that no channel has it. create() comes before any frame, because the other calls post to
 * window_.
 */
#include "cast/picture/PictureWindow.h"

#include <algorithm>
#include <cstring>

namespace quillora::cast::picture {

namespace {

constexpr wchar_t kClass[] = L"Quillora 3.0 : Cast picture";
constexpr UINT kShowMessage = WM_APP + 1;  // wParam: 1 show, 0 hide

}  // namespace

PictureWindow::PictureWindow(net::Clock* clock) : clock_(clock ? *clock : net::Clock::system()) {}

PictureWindow::~PictureWindow() { destroy(); }

bool PictureWindow::create(const RECT& display) {
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &PictureWindow::procedure;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = kClass;
  RegisterClassExW(&wc);  // fails harmlessly when it is registered already
  // Without WS_VISIBLE the popup starts hidden. The last argument hands this object to procedure()
  // in WM_NCCREATE.
  window_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kClass, L"Quillora Cast", WS_POPUP,
                            display.left, display.top, display.right - display.left, display.bottom - display.top,
                            nullptr, nullptr, GetModuleHandleW(nullptr), this);
  return window_ != nullptr;
}

// Belongs on the thread that called create(), since DestroyWindow fails from any other; this holds
// for the destructor too. A second call does nothing.
void PictureWindow::destroy() {
  if (window_) DestroyWindow(window_);
  window_ = nullptr;
}

// Counts the frames copied in, painted or not. Frames of a token that lacks the window are left
// out, and a closed channel does not reset the count.
int32_t PictureWindow::framesTaken() {
  os::MutexLock lock(mutex_);
  return frames_;
}

void PictureWindow::frameDrawn(const std::string& token, const tiles::TileDecoder& decoder) {
  bool first = false;
  {
    os::MutexLock lock(mutex_);
    if (token_.empty()) {
      token_ = token;
      first = true;
    }
    if (token != token_) return;
    const int32_t w = decoder.width(), h = decoder.height();
    // A channel that has just got the window may have drawn frames that were turned away, so its
    // changed tiles alone would leave gaps: the whole picture is copied. A new size needs the
    // same, as the row offsets differ.
    if (first || w != width_ || h != height_) {
      picture_ = decoder.picture();
      width_ = w;
      height_ = h;
    } else {
      const std::vector<uint32_t>& from = decoder.picture();
      for (const tiles::TileRect& r : decoder.changed()) {
        for (int32_t y = r.y; y < r.y + r.height; ++y) {
          // The offset is the same in both pictures: in one 100 wide, row 2 of a tile at x 64
          // starts at 2 * 100 + 64 = 264.
          const size_t at = static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(r.x);
          std::memcpy(picture_.data() + at, from.data() + at, sizeof(uint32_t) * static_cast<size_t>(r.width));
        }
      }
    }
    captureTime_ = decoder.captureTime();
    fresh_ = true;
    ++frames_;
  }
  // Posted, so that the window's own thread does the showing and this one need not wait for it.
  if (first) PostMessageW(window_, kShowMessage, 1, 0);
  // Several of these before the next WM_PAINT merge into one paint, which draws the latest frame
  // only.
  InvalidateRect(window_, nullptr, FALSE);
}

void PictureWindow::channelClosed(const std::string& token) {
  {
    os::MutexLock lock(mutex_);
    if (token.empty() || token != token_) return;
    token_.clear();
    picture_.clear();
    width_ = height_ = 0;
    fresh_ = false;
  }
  PostMessageW(window_, kShowMessage, 0, 0);
}

void PictureWindow::paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window_, &ps);
  RECT client;
  GetClientRect(window_, &client);
  const int32_t cw = client.right, ch = client.bottom;
  bool shown = false;
  uint32_t time = 0;
  {
    // Held through the drawing, so no tile changes halfway through a paint; frameDrawn() waits
    // meanwhile.
    os::MutexLock lock(mutex_);
    if (picture_.empty() || width_ <= 0 || height_ <= 0) {
      FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    } else {
      BITMAPINFO info = {};
      info.bmiHeader.biSize = sizeof info.bmiHeader;
      info.bmiHeader.biWidth = width_;
      info.bmiHeader.biHeight = -height_;
      info.bmiHeader.biPlanes = 1;
      info.bmiHeader.biBitCount = 32;
      info.bmiHeader.biCompression = BI_RGB;
      if (width_ == cw && height_ == ch) {
        SetDIBitsToDevice(dc, 0, 0, width_, height_, 0, 0, 0, height_, picture_.data(), &info, DIB_RGB_COLORS);
      } else {
        // The whole picture, as large as the display holds with its shape kept; bars of black.
        const int64_t byWidth = int64_t{cw} * height_, byHeight = int64_t{ch} * width_;
        // The smaller scale wins. A 1024x768 picture on a 1920x1080 display gives byWidth 1474560
        // and byHeight 1105920, so h is 1080, w is 1105920 / 768 = 1440, and x is 240.
        const int32_t w = byWidth <= byHeight ? cw : static_cast<int32_t>(byHeight / height_);
        const int32_t h = byWidth <= byHeight ? static_cast<int32_t>(byWidth / width_) : ch;
        const int32_t x = (cw - w) / 2, y = (ch - h) / 2;
        HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        // Top, bottom, left, right, and only outside the picture, so it does not flicker under
        // black. Bars without width or height draw nothing.
        const RECT bars[4] = {{0, 0, cw, y}, {0, y + h, cw, ch}, {0, y, x, y + h}, {x + w, y, cw, y + h}};
        for (const RECT& bar : bars) FillRect(dc, &bar, black);
        SetStretchBltMode(dc, HALFTONE);
        // HALFTONE asks for the brush origin to be set after the mode is chosen.
        SetBrushOrgEx(dc, 0, 0, nullptr);
        StretchDIBits(dc, x, y, w, h, 0, 0, width_, height_, picture_.data(), &info, DIB_RGB_COLORS, SRCCOPY);
      }
      // A repaint without a new frame, such as after the window was covered, is not reported
      // again.
      shown = fresh_;
      fresh_ = false;
      time = captureTime_;
    }
  }
  GdiFlush();
  EndPaint(window_, &ps);
  // Called after mutex_ is released, so a slow callback does not hold up frameDrawn().
  if (shown && presented_) presented_(time, clock_.now());
}

LRESULT CALLBACK PictureWindow::procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  auto* self = reinterpret_cast<PictureWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case WM_NCCREATE: {
      auto* create = reinterpret_cast<CREATESTRUCTW*>(l);
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
      break;
    }
    case WM_ERASEBKGND:
      return 1;  // the paint covers every pixel
    case WM_PAINT:
      // Null before WM_NCCREATE and after WM_NCDESTROY, when there is no object to paint.
      if (self) {
        self->paint();
        return 0;
      }
      break;
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case kShowMessage:
      if (w) {
        // Shows the window and puts it back on top without taking the focus from the program in
        // use.
        SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
      } else {
        ShowWindow(window, SW_HIDE);
      }
      return 0;
    case WM_NCDESTROY:
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      break;
    default:
      break;
  }
  return DefWindowProcW(window, message, w, l);
}

}  // namespace quillora::cast::picture
