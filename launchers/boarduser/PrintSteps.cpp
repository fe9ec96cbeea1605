// The print window as the user meets it: Print in the page view's logo menu closes the
// page view and shows the window on top; its caption's close button closes it, and the
// user goes back to the page view. Export As the same way, then its button: the system's
// save dialog takes a typed name, the page is written as a PNG file and the window closes
// itself.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "launchers/boarduser/Steps.h"
#include "main/view/barmenu/MainMenuMetrics.h"
#include "os/AwaitTestSupport.h"
#include "platform_windows/input/SystemInputTestSupport.h"

namespace boarduser {

using platform_windows::testsupport::clickAt;

namespace {

constexpr wchar_t kTitle[] = L"Note Printing";
constexpr wchar_t kExportTitle[] = L"Note Exporting";

HWND printWindow(const wchar_t* title = kTitle) {
  const HWND window = FindWindowW(nullptr, title);
  return window && IsWindowVisible(window) ? window : nullptr;
}

}  // namespace

namespace {

// The logo menu's row opens the window of that title over the closing page view.
bool openFromLogoMenu(Run& run, main::view::controlbar::MenuRow row, const wchar_t* title) {
  const int height = GetSystemMetrics(SM_CYSCREEN);
  platform_windows::ReadPixels screen;
  if (!platform_windows::readScreenPixels(screen)) return false;
  const int band = documentBand(screen);
  if (band < 20) return failed(L"no document bar");
  const main::view::controlbar::MainMenuMetrics metrics(band);
  const int rowY = height - band + metrics.rowTop(row) + metrics.rowHeight / 2;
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
  if (!quillora::testsupport::awaitTrue([&] { return (window = printWindow(title)) != nullptr; })) {
    return failed(L"no print or export window");
  }
  if (!quillora::testsupport::awaitTrue([&] { return !IsWindow(run.group); })) return failed(L"the page view stayed");
  run.group = nullptr;
  if (!quillora::testsupport::awaitTrue([&] { return onTop(window); })) return failed(L"the window is not on top");
  return screenSettled();
}

std::wstring exportFolder() {
  wchar_t temp[MAX_PATH] = L"";
  GetTempPathW(MAX_PATH, temp);
  return std::wstring(temp) + L"quillora-board-exports";
}

}  // namespace

namespace {

// The white pixels of a rectangle of the window's client area on the screen.
int whiteIn(HWND window, RECT area) {
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&area), 2);
  platform_windows::ReadPixels screen;
  if (!platform_windows::readScreenPixels(screen)) return 0;
  int n = 0;
  for (int y = area.top; y < area.bottom; y += 2) {
    for (int x = area.left; x < area.right; x += 2) n += screenPixel(screen, x, y) == 0xFFFFFFu;
  }
  return n;
}

}  // namespace

// Without a printer (the run's prefix has none) the window still shows the note: the
// current page on its sheet in the preview and the pages in the thumbnail strip.
bool openPrintWindow(Run& run) {
  if (!openFromLogoMenu(run, main::view::controlbar::MenuRow::kPrint, kTitle)) return false;
  const HWND window = printWindow();
  RECT client{};
  GetClientRect(window, &client);
  const RECT preview{285, 10, client.right - 10, client.bottom - 160};
  const RECT strip{285, client.bottom - 148, client.right - 5, client.bottom - 32};
  int sheet = 0, pages = 0;
  const bool shown = quillora::testsupport::awaitTrue([&] {
    sheet = whiteIn(window, preview);
    pages = whiteIn(window, strip);
    return sheet > 2000 && pages > 300;
  });
  fwprintf(stdout, L"  print window: %d white pixels in the preview, %d in the strip\n", sheet, pages);
  return shown || failed(L"the print window shows no page without a printer");
}

bool openExportWindow(Run& run) {
  return openFromLogoMenu(run, main::view::controlbar::MenuRow::kExport, kExportTitle);
}

// Export As (the button at the top of the settings column), a name typed into the save
// dialog, Enter: the shown page is written under that name and the window closes.
bool exportToFile(Run&) {
  const HWND window = printWindow(kExportTitle);
  if (!window) return failed(L"no Note Exporting window");
  const std::wstring folder = exportFolder();
  const std::wstring path = folder + L"\\board-export.png";
  CreateDirectoryW(folder.c_str(), nullptr);
  DeleteFileW(path.c_str());
  POINT button{60, 50};
  ClientToScreen(window, &button);
  clickAt(button.x, button.y);
  HWND dialog = nullptr;
  if (!quillora::testsupport::awaitTrue([&] { return (dialog = saveDialogOf(window)) != nullptr; })) {
    return failed(L"no save dialog after Export As");
  }
  if (!typeIntoSaveDialog(dialog, folder + L"\\board-export")) return failed(L"no name could be typed");
  if (!quillora::testsupport::awaitTrue([&] { return !IsWindow(window); })) {
    return failed(L"the export window stayed");
  }
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return failed(L"no board-export.png written");
  unsigned char head[8] = {};
  DWORD got = 0;
  ReadFile(file, head, sizeof head, &got, nullptr);
  CloseHandle(file);
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (got != sizeof head || memcmp(head, kSignature, sizeof head) != 0) return failed(L"the export is no PNG");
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
