// Export of a note of several pages on a coloured paper, as a teacher does it: in the page
// view a page is added and written on; the note's colour becomes yellow; the logo menu's
// Export As opens the export window, whose preview and thumbnails show the yellow pages;
// Select All Pages, Export As and a name write one PNG file per page, each on yellow with
// the ink on it. Afterwards the colour is white again and the page view is back on the
// first stroke's page.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "launchers/boarduser/Steps.h"
#include "os/AwaitTestSupport.h"
#include "os/WholeFile.h"
#include "platform/document/PngCodec.h"
#include "platform_windows/gdi/GdiplusPngCodec.h"
#include "platform_windows/input/SystemInputTestSupport.h"

namespace boarduser {

using platform_windows::testsupport::clickAt;

namespace {

constexpr wchar_t kProfileKey[] = L"Software\\Varnoke\\Quillora3\\Quillora";
constexpr wchar_t kExportTitle[] = L"Note Exporting";
constexpr uint32_t kYellow = 0xFFFF00;
constexpr int kMarkerSlot = 1;  // the marker pen: dark ink, whole at any move rate

// The note's page colour as the note properties store it (a COLORREF).
bool storePageColour(COLORREF colour) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kProfileKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return false;
  }
  const DWORD value = colour;
  const bool set = RegSetValueExW(key, L"ViewStyle", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                                  sizeof value) == ERROR_SUCCESS;
  RegCloseKey(key);
  return set;
}

// The second stroke's path: below the first page stroke's, so that the pages tell apart.
int strokeY() { return GetSystemMetrics(SM_CYSCREEN) * 3 / 5; }

bool isYellow(uint32_t rgb) { return (rgb >> 16 & 0xFF) >= 0xF0 && (rgb >> 8 & 0xFF) >= 0xF0 && (rgb & 0xFF) <= 0x20; }
bool isWhite(uint32_t rgb) { return (rgb & 0xF0F0F0) == 0xF0F0F0; }
// Ink of the marker: dark on every channel.
bool isInk(uint32_t rgb) { return (rgb >> 16 & 0xFF) < 0x80 && (rgb >> 8 & 0xFF) < 0x80 && (rgb & 0xFF) < 0x80; }

// Dark pixels in the rows around y between the columns.
int inkAround(const platform_windows::ReadPixels& screen, int left, int right, int y) {
  int n = 0;
  for (int row = y - 6; row <= y + 42; ++row) {
    for (int x = left; x < right; x += 2) n += isInk(screenPixel(screen, x, row));
  }
  return n;
}

HWND exportWindow() {
  const HWND window = FindWindowW(nullptr, kExportTitle);
  return window && IsWindowVisible(window) ? window : nullptr;
}

// The yellow pixels of a rectangle of the window's client area on the screen.
int yellowIn(HWND window, RECT area) {
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&area), 2);
  platform_windows::ReadPixels screen;
  if (!platform_windows::readScreenPixels(screen)) return 0;
  int n = 0;
  for (int y = area.top; y < area.bottom; y += 2) {
    for (int x = area.left; x < area.right; x += 2) n += isYellow(screenPixel(screen, x, y));
  }
  return n;
}

std::wstring exportFolder() {
  wchar_t temp[MAX_PATH] = L"";
  GetTempPathW(MAX_PATH, temp);
  return std::wstring(temp) + L"quillora-board-exports";
}

// One exported page read back: its size and what its pixels show.
struct ExportedPage {
  int width = 0, height = 0;
  int yellow = 0, ink = 0;  // pixels of the paper's colour and of the marker's ink
  uint32_t middle = 0;
};

bool readExport(const std::wstring& path, ExportedPage& page) {
  std::vector<uint8_t> bytes;
  if (quillora::os::readWholeFile(quillora::os::nativeFileSystem(), path, bytes) != 0) return false;
  quillora::document::PngPicture picture;
  platform_windows::GdiplusPngCodec codec;
  if (codec.decode(bytes.data(), static_cast<int32_t>(bytes.size()), picture) !=
      quillora::document::PngCodec::Decoded::kPicture) {
    return false;
  }
  page.width = picture.width;
  page.height = picture.height;
  for (int i = 0; i < picture.width * picture.height; ++i) {
    const uint32_t rgb = picture.pixels[static_cast<size_t>(i)] & 0xFFFFFFu;
    page.yellow += isYellow(rgb);
    page.ink += isInk(rgb);
  }
  page.middle = picture.pixels[static_cast<size_t>(picture.height / 2) * picture.width + picture.width / 4] & 0xFFFFFFu;
  return true;
}

}  // namespace

// In the page view: the marker picked on the document bar, a blank page added after this
// one and a stroke across it, which the screen shows.
bool writeOnNewPage(Run& run) {
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  const int b = bandHeight(height, width);
  const int penLeft = (width - kBandPens * b - 8 * b) / 2;
  clickAt(penLeft + b / 2 + kMarkerSlot * b, height - b / 2);
  Sleep(600);  // the pen's button rises
  if (!addPage(run)) return failed(L"writeOnNewPage: no blank page added");
  const int left = width * 3 / 8, right = width * 5 / 8;
  dragAcross(left, right, strokeY());
  platform_windows::ReadPixels screen;
  if (!quillora::testsupport::awaitTrue(
          [&] { return platform_windows::readScreenPixels(screen) && inkAround(screen, left, right, strokeY()) > 40; })) {
    return failed(L"writeOnNewPage: no marker stroke on the new page");
  }
  return screenSettled();
}

// The note turns yellow (its page colour), then the logo menu's Export As: the window's
// preview shows the page on yellow paper and its thumbnails yellow pages; Select All Pages
// ticks every page.
bool openExportOfAllPages(Run& run) {
  if (!storePageColour(RGB(0xFF, 0xFF, 0x00))) return failed(L"openExportOfAllPages: the page colour not stored");
  if (!openExportWindow(run)) return failed(L"openExportOfAllPages: no export window");
  const HWND window = exportWindow();
  RECT client{};
  GetClientRect(window, &client);
  // The bottom bar's first check box: right of the settings column, in the last 30 pixels.
  POINT selectAll{280 + 5 + 10, client.bottom - 14};
  ClientToScreen(window, &selectAll);
  clickAt(selectAll.x, selectAll.y);
  // The preview right of the settings column above the strip; the strip above the bar.
  const RECT preview{285, 10, client.right - 10, client.bottom - 160};
  const RECT strip{285, client.bottom - 148, client.right - 5, client.bottom - 32};
  int previewYellow = 0, stripYellow = 0;
  const bool shown = quillora::testsupport::awaitTrue([&] {
    previewYellow = yellowIn(window, preview);
    stripYellow = yellowIn(window, strip);
    return previewYellow > 2000 && stripYellow > 500;
  });
  fwprintf(stdout, L"  export window: %d yellow pixels in the preview, %d in the strip\n", previewYellow, stripYellow);
  if (!shown) return failed(L"openExportOfAllPages: the preview or the thumbnails do not show the yellow paper");
  return screenSettled();
}

// Export As, a name and Enter: one file per page, "name (n.i).png" for i = 1 .. n with n
// at least 3, each a PNG of one size on the yellow paper, and the marker's ink on a page.
// The window closes itself; the page colour goes back to white.
bool exportAllPages(Run&) {
  const HWND window = exportWindow();
  if (!window) return failed(L"exportAllPages: no Note Exporting window");
  const std::wstring folder = exportFolder();
  const std::wstring base = folder + L"\\board-pages";
  CreateDirectoryW(folder.c_str(), nullptr);
  auto fileOf = [&](int n, int i) { return base + L" (" + std::to_wstring(n) + L"." + std::to_wstring(i) + L").png"; };
  for (int n = 1; n <= 12; ++n) {
    for (int i = 1; i <= n; ++i) DeleteFileW(fileOf(n, i).c_str());
  }
  POINT button{60, 50};
  ClientToScreen(window, &button);
  clickAt(button.x, button.y);
  HWND dialog = nullptr;
  const bool asked = quillora::testsupport::awaitTrue([&] { return (dialog = saveDialogOf(window)) != nullptr; });
  const bool typed = asked && typeIntoSaveDialog(dialog, base);
  const bool closed = typed && quillora::testsupport::awaitTrue([&] { return !IsWindow(window); },
                                                                std::chrono::seconds(30));
  storePageColour(RGB(0xFF, 0xFF, 0xFF));
  if (!asked) return failed(L"exportAllPages: no save dialog after Export As");
  if (!typed) return failed(L"exportAllPages: no name could be typed");
  if (!closed) return failed(L"exportAllPages: the export window stayed");
  int pages = 0;
  for (int n = 12; n >= 2 && pages == 0; --n) {
    if (GetFileAttributesW(fileOf(n, 1).c_str()) != INVALID_FILE_ATTRIBUTES) pages = n;
  }
  if (pages < 3) {
    const bool one = GetFileAttributesW((base + L".png").c_str()) != INVALID_FILE_ATTRIBUTES;
    fwprintf(stdout, L"  exported: %ls\n", pages ? L"fewer than 3 pages" : one ? L"one file" : L"nothing");
    return failed(L"exportAllPages: not every page of the note was written");
  }
  int inked = 0;
  ExportedPage first;
  for (int i = 1; i <= pages; ++i) {
    ExportedPage page;
    if (!readExport(fileOf(pages, i), page)) {
      fwprintf(stdout, L"  %ls: missing or no PNG\n", fileOf(pages, i).c_str());
      return failed(L"exportAllPages: a page's file is missing or no PNG");
    }
    fwprintf(stdout, L"  page %d of %d: %d x %d, %d yellow, %d ink, %06x at a quarter across the middle\n", i, pages,
             page.width, page.height, page.yellow, page.ink, page.middle);
    if (i == 1) first = page;
    if (page.width != first.width || page.height != first.height || page.width < 100) {
      return failed(L"exportAllPages: the pages differ in size");
    }
    // The page inside the margins is mostly paper: yellow, not white.
    if (page.yellow * 2 < page.width * page.height || isWhite(page.middle)) {
      return failed(L"exportAllPages: a page is not on the note's yellow paper");
    }
    inked += page.ink > 100;
  }
  if (inked == 0) return failed(L"exportAllPages: no page shows the marker's ink");
  for (int i = 1; i <= pages; ++i) DeleteFileW(fileOf(pages, i).c_str());
  return screenSettled();
}

// The page view again: on the page the teacher left for the export (the marker's), not
// on a page the export went through; then turned back to the first stroke's page, which
// the restart reads back.
bool backToFirstStroke(Run& run) {
  platform_windows::testsupport::pressKeys({VK_CONTROL, VK_SHIFT, VK_MENU, VK_F9});
  if (!quillora::testsupport::awaitTrue([&] { return (run.group = shownGroup()) != nullptr; })) {
    return failed(L"backToFirstStroke: no page view");
  }
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  platform_windows::ReadPixels screen;
  const bool same = quillora::testsupport::awaitTrue(
      [&] {
        return platform_windows::readScreenPixels(screen) &&
               inkAround(screen, width * 3 / 8, width * 5 / 8, strokeY()) > 40;
      },
      std::chrono::seconds(10));
  if (!same) return failed(L"backToFirstStroke: the page view came back on another page than the teacher's");
  const int side = sideButton(height, width);
  // One turn at a time: the next click only once the page shown has changed and settled
  // (on a loaded machine a turn may take seconds, and a click during it turns past).
  for (int turns = 0; turns < 4 && !pageStrokeShown(); ++turns) {
    platform_windows::ReadPixels before, after;
    if (!screenSettled() || !platform_windows::readScreenPixels(before)) break;
    clickAt(side / 2, height / 2 + side / 2);
    quillora::testsupport::awaitTrue(
        [&] {
          return pageStrokeShown() ||
                 (screenSettled() && platform_windows::readScreenPixels(after) && after.pixels != before.pixels);
        },
        std::chrono::seconds(20));
  }
  return pageStrokeShown() ? screenSettled() : failed(L"backToFirstStroke: the stroke's page not found");
}

}  // namespace boarduser
