// The bars: the quick-launcher bars inside the screen's work area although their stored
// place is the screen's bottom edge; on the page view's document bar, the undo and redo
// buttons taking back the page stroke and bringing it again, and the select tool's menu
// fading in and out.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "launchers/boarduser/Steps.h"
#include "os/AwaitTestSupport.h"
#include "platform_windows/input/SystemInputTestSupport.h"

namespace boarduser {

using platform_windows::testsupport::clickAt;

namespace {

constexpr wchar_t kLauncherClass[] = L"Quillora 3.0 : QuickLauncher";
constexpr wchar_t kPositionKey[] = L"Software\\Varnoke\\Quillora3\\QuickLauncherPosition";

BOOL CALLBACK collectLaunchers(HWND window, LPARAM found) {
  wchar_t name[64] = L"";
  GetClassNameW(window, name, 64);
  if (wcscmp(name, kLauncherClass) == 0 && IsWindowVisible(window)) {
    reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
  }
  return TRUE;
}

// The bars' geometry over the whole primary screen, as they lay it out with the default
// tool list: the annotation band and the page view's document bar alike.
struct Band {
  int width, height, b, pens;
  int gap() const { return (width - 14 * b - pens * b > 0 ? width - 14 * b - pens * b : 0) / 3 + b / 2; }
  int penLeft() const { return (width - pens * b - 8 * b) / 2; }
  int y() const { return height - b / 2; }
  // The left half's empty stretch between the redo button and the first pen.
  int emptyX() const { return (gap() + 2 * b + b / 2 + penLeft()) / 2; }
  // The document bar's undo and redo buttons at its left end.
  POINT undo() const { return {gap() + b, y()}; }
  POINT redo() const { return {gap() + 2 * b, y()}; }
  // The select tool's button right of the panel, and the menu button at the panel's
  // right end (its last sixteenth but two).
  int selectX() const { return penLeft() + b / 2 + (pens + 7) * b; }
  int panelLeft() const { return penLeft() + (pens + 1) * b; }
  int menuButtonX() const { return panelLeft() + 6 * b * 29 / 32; }
  // The menu's boxes above the band, left of its right edge and of the raised button.
  RECT menuArea() const { return {panelLeft() + 3 * b, height - b - 6 * b, panelLeft() + 11 * b / 2, height - b}; }
};

Band band(const Run& run) {
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  return {width, height, bandHeight(height, width), run.pens ? run.pens : kBandPens};
}

// The pixels of area in the menu's title grey (0x888888, at full opacity) that were not
// so before.
int titleGreyPixels(const platform_windows::ReadPixels& screen, const platform_windows::ReadPixels& before,
                    const RECT& area) {
  int n = 0;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      const uint32_t p = screenPixel(screen, x, y);
      bool grey = true;
      for (int shift : {16, 8, 0}) grey = grey && (p >> shift & 0xFF) >= 0x82 && (p >> shift & 0xFF) <= 0x8E;
      n += grey && screenPixel(before, x, y) != p;
    }
  }
  return n;
}

// The pixels of area that differ from before.
int changedPixels(const platform_windows::ReadPixels& screen, const platform_windows::ReadPixels& before,
                  const RECT& area) {
  int n = 0;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) n += screenPixel(screen, x, y) != screenPixel(before, x, y);
  }
  return n;
}

// Pictures of the screen 0, 250 and 500 ms after a press, named "<name>-<ms>ms.png"; each
// one's count of what over the area, printed.
void fadePictures(Run& run, const wchar_t* name, int (*count)(const platform_windows::ReadPixels&,
                                                               const platform_windows::ReadPixels&, const RECT&),
                  const platform_windows::ReadPixels& before, const RECT& area, int counts[3]) {
  const DWORD start = GetTickCount();
  for (int i = 0; i < 3; ++i) {
    const DWORD due = start + 250u * static_cast<DWORD>(i);
    const DWORD now = GetTickCount();
    if (static_cast<int>(due - now) > 0) Sleep(due - now);
    platform_windows::ReadPixels screen;
    counts[i] = platform_windows::readScreenPixels(screen) ? count(screen, before, area) : -1;
    wchar_t file[80];
    swprintf(file, 80, L"%ls-%03dms.png", name, 250 * i);
    saveScreen(run.folder + L"\\" + file);
    fwprintf(stdout, L"  %ls: %d\n", file, counts[i]);
  }
}

}  // namespace

bool storeLauncherPlaceAtTheBottom() {
  MONITORINFOEXW info = {};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &info)) return false;
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kPositionKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return false;
  }
  const DWORD bottom = 65536;  // the fraction 1.0 x 65536
  const bool written = RegSetValueExW(key, info.szDevice, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&bottom),
                                      sizeof bottom) == ERROR_SUCCESS;
  RegCloseKey(key);
  return written;
}

// Both quick-launcher bars show, each window whole inside the work area of its monitor;
// the stored place (the bottom edge) stands on the work area's bottom edge.
bool seeLaunchersInside(Run&) {
  std::vector<HWND> launchers;
  const bool shown = quillora::testsupport::awaitTrue([&] {
    launchers.clear();
    EnumWindows(collectLaunchers, reinterpret_cast<LPARAM>(&launchers));
    return launchers.size() == 2;
  });
  if (!shown) return false;
  bool inside = true;
  for (HWND launcher : launchers) {
    RECT window = {};
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    if (!GetWindowRect(launcher, &window) ||
        !GetMonitorInfoW(MonitorFromWindow(launcher, MONITOR_DEFAULTTONEAREST), &info)) {
      return false;
    }
    const RECT& work = info.rcWork;
    fwprintf(stdout, L"  launcher %ld,%ld %ld,%ld in %ld,%ld %ld,%ld\n", window.left, window.top, window.right,
             window.bottom, work.left, work.top, work.right, work.bottom);
    inside = inside && window.left >= work.left && window.top >= work.top && window.right <= work.right &&
             window.bottom <= work.bottom && window.bottom == work.bottom;
  }
  return inside;
}

// The document bar's undo button takes the page stroke back: the page is blank again.
bool undoPageStroke(Run& run) {
  const POINT undo = band(run).undo();
  clickAt(undo.x, undo.y);
  platform_windows::ReadPixels screen;
  return quillora::testsupport::awaitTrue([&] {
    return platform_windows::readScreenPixels(screen) && !showsPageStroke(screen) && screenSettled();
  });
}

// Its redo button brings the stroke back.
bool redoPageStroke(Run& run) {
  const POINT redo = band(run).redo();
  clickAt(redo.x, redo.y);
  platform_windows::ReadPixels screen;
  return quillora::testsupport::awaitTrue([&] {
    return platform_windows::readScreenPixels(screen) && showsPageStroke(screen) && screenSettled();
  });
}

// On the document bar: the select tool, then its menu button; the menu fades in (pictures
// at 0, 250 and 500 ms) and shows its grey title bands whole.
bool openSelectMenu(Run& run) {
  const Band at = band(run);
  clickAt(at.selectX(), at.y());
  Sleep(600);  // the button rises, its row fades in
  if (!platform_windows::readScreenPixels(run.beforeMenu)) return false;
  clickAt(at.menuButtonX(), at.y());
  int counts[3];
  fadePictures(run, L"select-menu-open", titleGreyPixels, run.beforeMenu, at.menuArea(), counts);
  // In their grey by the last picture; the middle one, a darker grey, is for the eye only:
  // the pictures' own time makes its moment loose.
  return counts[0] >= 0 && counts[2] > 200;
}

// A press on the band's empty stretch closes the menu: it fades out (pictures at 0, 250
// and 500 ms) and the page shows again where it was.
bool closeSelectMenu(Run& run) {
  const Band at = band(run);
  clickAt(at.emptyX(), at.y());
  int counts[3];
  fadePictures(run, L"select-menu-closed", changedPixels, run.beforeMenu, at.menuArea(), counts);
  return counts[0] > 0 && counts[2] == 0;
}

}  // namespace boarduser
