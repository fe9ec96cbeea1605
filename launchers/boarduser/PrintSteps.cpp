// The print window as the user meets it: Print in the page view's logo menu closes the
// page view and shows the window on top; its caption's close button closes it, and the
// user goes back to the page view.
#include <windows.h>

#include <cstdio>

#include "launchers/boarduser/Steps.h"
#include "main/view/barmenu/MainMenuMetrics.h"
#include "os/AwaitTestSupport.h"
#include "platform_windows/input/SystemInputTestSupport.h"

namespace boarduser {

using platform_windows::testsupport::clickAt;

namespace {

constexpr wchar_t kTitle[] = L"Note Printing";

bool failed(const wchar_t* why) {
  fwprintf(stdout, L"  %ls\n", why);
  fflush(stdout);
  return false;
}

HWND printWindow() {
  const HWND window = FindWindowW(nullptr, kTitle);
  return window && IsWindowVisible(window) ? window : nullptr;
}

// Whether the window is what the user sees at its middle.
bool onTop(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  const HWND seen = WindowFromPoint(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  return seen == window || (seen && GetAncestor(seen, GA_ROOT) == window);
}

}  // namespace

bool openPrintWindow(Run& run) {
  const int height = GetSystemMetrics(SM_CYSCREEN);
  platform_windows::ReadPixels screen;
  if (!platform_windows::readScreenPixels(screen)) return false;
  const int band = documentBand(screen);
  if (band < 20) return failed(L"no document bar");
  const main::view::controlbar::MainMenuMetrics metrics(band);
  const int rowY = height - band + metrics.rowTop(main::view::controlbar::MenuRow::kPrint) + metrics.rowHeight / 2;
  const uint32_t beforeMenu = screenPixel(screen, 30, rowY);
  clickAt(band / 2, height - band / 2);
  if (!quillora::testsupport::awaitTrue([&] {
        return platform_windows::readScreenPixels(screen) && screenPixel(screen, 30, rowY) != beforeMenu;
      })) {
    return failed(L"the logo menu did not open");
  }
  if (!screenSettled()) return false;
  clickAt(30, rowY);
  HWND window = nullptr;
  if (!quillora::testsupport::awaitTrue([&] { return (window = printWindow()) != nullptr; })) {
    return failed(L"no Note Printing window");
  }
  if (!quillora::testsupport::awaitTrue([&] { return !IsWindow(run.group); })) return failed(L"the page view stayed");
  run.group = nullptr;
  if (!quillora::testsupport::awaitTrue([&] { return onTop(window); })) return failed(L"the window is not on top");
  return screenSettled();
}

// The caption's close button, at the right end of the caption over the client area's top.
// The window can be resized: the point is one the window itself calls its caption
// buttons (not its sizing border), at the close button's end of them.
bool closePrintWindow(Run&) {
  const HWND window = printWindow();
  if (!window) return failed(L"no Note Printing window to close");
  RECT client{};
  GetClientRect(window, &client);
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
  constexpr LRESULT kCaptionButtons = 19;
  POINT close{-1, -1};
  for (int y = client.top; y < client.top + 40 && close.x < 0; ++y) {
    for (int x = client.right - 1; x > client.right - 40; --x) {
      if (SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == kCaptionButtons) {
        close = POINT{x - 10, y + 8};
        break;
      }
    }
  }
  if (close.x < 0) return failed(L"no caption buttons found");
  // A notice of an earlier step may still lie over the caption's end: the user clicks it
  // away first, as it asks.
  for (int tries = 0; tries < 4; ++tries) {
    const HWND seen = WindowFromPoint(close);
    if (!seen || seen == window || GetAncestor(seen, GA_ROOT) == window) break;
    clickAt(close.x, close.y);
    quillora::testsupport::awaitTrue([&] { return !IsWindowVisible(seen); });
  }
  clickAt(close.x, close.y);
  if (!quillora::testsupport::awaitTrue([&] { return !IsWindow(window); })) return failed(L"the window stayed");
  return screenSettled();
}

}  // namespace boarduser
