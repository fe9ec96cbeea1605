// The bars stay above their group windows as the user works in each mode: after a stroke,
// a click, a popup opened from a bar (the colour picker drawn in the bar, the notice of a
// menu entry whose window is not built yet), a maximised frame; and the bar's close button
// still closes the mode. What is on top is asked of the window order (each window the group owns lies
// above it), of WindowFromPoint at the bar's buttons, and of the screen itself.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "launchers/boarduser/Steps.h"
#include "main/quicklauncher/LauncherGeometry.h"
#include "main/view/barmenu/MainMenuMetrics.h"
#include "os/AwaitTestSupport.h"
#include "platform_windows/base/OwnerChain.h"
#include "platform_windows/input/SystemInputTestSupport.h"

namespace boarduser {

using platform_windows::ownerDepth;
using platform_windows::testsupport::clickAt;
using platform_windows::testsupport::pressKeys;

namespace {

constexpr std::chrono::milliseconds kStackPatience{4000};

void note(const char* what) {
  fprintf(stdout, "  stacking: %s\n", what);
  fflush(stdout);
}

// The shown windows the group owns (its bars, the windows opened from them), top first.
std::vector<HWND> ownedWindows(HWND group) { return platform_windows::shownWindowsOwnedBy(group); }

bool isOwnedBy(HWND window, HWND group) { return window && ownerDepth(window, group) != 0; }

// Every window the group owns lies above it in the window order.
bool ownedAbove(HWND group) {
  const std::vector<HWND> owned = ownedWindows(group);
  if (owned.empty()) return false;
  size_t seen = 0;
  for (HWND window = GetWindow(group, GW_HWNDPREV); window; window = GetWindow(window, GW_HWNDPREV)) {
    if (isOwnedBy(window, group)) ++seen;
  }
  return seen == owned.size();
}

// The window under a screen point, as the system hands it a click: a window the group
// owns, not the group nor a view inside it.
bool ownedWindowAt(HWND group, POINT at) {
  HWND hit = WindowFromPoint(at);
  return isOwnedBy(GetAncestor(hit, GA_ROOT), group);
}

BOOL CALLBACK printWindow(HWND window, LPARAM group) {
  if (!IsWindowVisible(window)) return TRUE;
  wchar_t name[48] = L"", title[32] = L"";
  GetClassNameW(window, name, 48);
  GetWindowTextW(window, title, 32);
  RECT rect;
  GetWindowRect(window, &rect);
  const LONG ex = GetWindowLongW(window, GWL_EXSTYLE);
  fprintf(stdout, "    %p %s owner %p depth %d %s%s [%ld %ld %ld %ld] %ls '%ls'\n", static_cast<void*>(window),
          reinterpret_cast<HWND>(group) == window ? "GROUP" : "", static_cast<void*>(GetWindow(window, GW_OWNER)),
          ownerDepth(window, reinterpret_cast<HWND>(group)), ex & WS_EX_TOPMOST ? "topmost " : "",
          ex & WS_EX_LAYERED ? "layered" : "", rect.left, rect.top, rect.right, rect.bottom, name, title);
  return TRUE;
}

// The window order, top first, for a failure's output.
void printOrder(HWND group) {
  EnumWindows(printWindow, reinterpret_cast<LPARAM>(group));
  fflush(stdout);
}

// A dark pixel: the bars' bands are black where they draw no button.
bool dark(uint32_t pixel) { return (pixel >> 16 & 0xFF) < 0x50 && (pixel >> 8 & 0xFF) < 0x50 && (pixel & 0xFF) < 0x50; }

// A band the screen shows: most of a row near its top edge is the band's black.
struct BandRow {
  int left, right, y;
};

bool bandShown(const platform_windows::ReadPixels& screen, const BandRow& row) {
  int samples = 0, black = 0;
  for (int x = row.left; x < row.right; x += 4) {
    ++samples;
    black += dark(screenPixel(screen, x, row.y)) ? 1 : 0;
  }
  return samples > 0 && black * 2 > samples;
}

// The bars of the group on top: in the window order, under the points a user touches, and
// on the screen (the bands' rows given).
bool barsOnTop(HWND group, const std::vector<POINT>& buttons, const std::vector<BandRow>& bands) {
  // The board puts them back for a second after each activation: on top is where they
  // must still be after that.
  Sleep(1200);
  if (!quillora::testsupport::awaitTrue([&] { return ownedAbove(group); }, kStackPatience)) {
    note("a window the group owns lies below it");
    printOrder(group);
    return false;
  }
  for (const POINT& at : buttons) {
    if (!ownedWindowAt(group, at)) {
      char text[96];
      snprintf(text, sizeof text, "the group, not its bar, is under (%ld, %ld)", at.x, at.y);
      note(text);
      printOrder(group);
      return false;
    }
  }
  platform_windows::ReadPixels screen;
  const bool shown = quillora::testsupport::awaitTrue(
      [&] {
        if (!platform_windows::readScreenPixels(screen)) return false;
        for (const BandRow& row : bands) {
          if (!bandShown(screen, row)) return false;
        }
        return true;
      },
      kStackPatience);
  if (!shown) {
    note("the screen does not show the band");
    for (const BandRow& row : bands) {
      fprintf(stdout, "    row %d..%d at %d: %06x %06x %06x\n", row.left, row.right, row.y,
              screenPixel(screen, row.left, row.y), screenPixel(screen, (row.left + row.right) / 2, row.y),
              screenPixel(screen, row.right - 1, row.y));
    }
    printOrder(group);
  }
  return shown;
}

int screenWidth() { return GetSystemMetrics(SM_CXSCREEN); }
int screenHeight() { return GetSystemMetrics(SM_CYSCREEN); }

// ---- The document bar over the whole screen (full-screen pages) ----

// The band's buttons as CMainControlBar lays them out over a bar window of that rectangle
// with band height b: logo at the left end, close at the right end, the colour swatches
// of the pen panel after the pens.
struct BandGeometry {
  RECT bar;
  int b;
  POINT logo() const { return {bar.left + b / 2, bar.bottom - b / 2}; }
  POINT close() const { return {bar.right - b / 2, bar.bottom - b / 2}; }
  // The k-th colour swatch of the active pen's panel with pens pen buttons.
  POINT swatch(int k, int pens) const {
    const int width = bar.right - bar.left, c = b * pens, d = (width - c - 8 * b) / 2;
    const float pitch = 6.0f * static_cast<float>(b) / 7.0f;
    return {bar.left + d + c + b + static_cast<int>(pitch * static_cast<float>(k) + pitch / 2), bar.bottom - b / 2};
  }
  // A row of the band just below its top edge.
  std::vector<BandRow> bandPixels() const { return {{bar.left + b / 2, bar.right - b / 2, bar.bottom - b + 4}}; }
  // The logo menu's row, centred, on the band's left end.
  POINT menuRow(main::view::controlbar::MenuRow row) const {
    const main::view::controlbar::MainMenuMetrics metrics(b);
    return {bar.left + 3 * b, bar.bottom - b + metrics.rowTop(row) + metrics.rowHeight / 2};
  }
};

BandGeometry fullScreenBand() {
  const int width = screenWidth(), height = screenHeight();
  return {{0, 0, width, height}, bandHeight(height, width)};
}

// The window opened from the bar with this title, shown.
// A row of the logo menu whose window is not built yet: its notice shows, and the bar
// stays above the group.
bool openFromMenu(const BandGeometry& band, HWND group, main::view::controlbar::MenuRow menuRow) {
  const std::vector<HWND> before = shownAdviceBoxes();
  const POINT logo = band.logo();
  clickAt(logo.x, logo.y);
  Sleep(600);  // the menu fades in
  const POINT row = band.menuRow(menuRow);
  if (row.y < 0) {
    note("the logo menu reaches above the screen");
    return false;
  }
  clickAt(row.x, row.y);
  // Its window is not built yet: a notice says so, and the mode stays under its bar.
  if (!quillora::testsupport::awaitTrue(
          [&] {
            for (HWND box : shownAdviceBoxes()) {
              if (std::find(before.begin(), before.end(), box) == before.end()) return true;
            }
            return false;
          },
          kStackPatience)) {
    note("no notice for the entry");
    return false;
  }
  Sleep(500);
  return IsWindow(group) && barsOnTop(group, {band.logo(), band.close()}, band.bandPixels());
}

// A band with a pen panel, as a step checks it: its layout, the points a user touches on
// it, the rows the screen shows it by, and a tap on it that the colour picker refuses.
struct PenBand {
  BandGeometry geometry;
  int pens;
  std::vector<POINT> buttons;
  std::vector<BandRow> rows;
  POINT refused;
};

// The document bar over the whole screen: the tap between its record and undo buttons.
PenBand pageBand() {
  const BandGeometry band = fullScreenBand();
  return {band, kBandPens, {band.logo(), band.close()}, band.bandPixels(),
          {band.bar.left + band.b * 2 + band.b / 2, band.bar.bottom - band.b / 2}};
}

// The colour picker opens over the band from the active pen's chosen swatch; the band
// stays on top.
bool openColourPicker(const PenBand& band, HWND group) {
  const POINT swatch = band.geometry.swatch(0, band.pens);
  clickAt(swatch.x, swatch.y);
  Sleep(700);  // the picker fades in
  return barsOnTop(group, band.buttons, band.rows);
}

// A tap the picker refuses: it fades, and the band stays on top.
bool closeColourPicker(const PenBand& band, HWND group) {
  clickAt(band.refused.x, band.refused.y);
  Sleep(500);
  return barsOnTop(group, band.buttons, band.rows);
}

bool closeByButton(POINT close, HWND group) {
  clickAt(close.x, close.y);
  if (!quillora::testsupport::awaitTrue([&] { return !IsWindow(group); }, kStackPatience)) {
    note("the bar's close button did not close the mode");
    return false;
  }
  Sleep(300);
  return true;
}

// ---- The windowed note ----

struct WindowedSearch {
  HWND found;
};
BOOL CALLBACK findWindowed(HWND window, LPARAM param) {
  wchar_t title[16] = L"";
  GetWindowTextW(window, title, 16);
  if (wcscmp(title, L"Quillora3") == 0 && IsWindowVisible(window) && (GetWindowLongW(window, GWL_STYLE) & WS_CAPTION)) {
    reinterpret_cast<WindowedSearch*>(param)->found = window;
  }
  return TRUE;
}

// The windowed note's bar: the layered window it owns, its band along its bottom.
BandGeometry windowedBand(HWND group) {
  BandGeometry band{{0, 0, 0, 0}, 0};
  for (HWND window : ownedWindows(group)) {
    if (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYERED) GetWindowRect(window, &band.bar);
  }
  // As CMainViewGroup::monitorBarScale sizes it from the monitor.
  const int width = screenWidth(), height = screenHeight(), shorter = width < height ? width : height;
  const double barScale = shorter > 720 ? 1012.5 / shorter : 1.40625;
  const float scale = static_cast<float>(barScale * 0.05 * 96.0 / 44.0);
  // Sized by the frame's client width and window height; its window holds only the band
  // and what rises above it.
  RECT frame, client;
  GetWindowRect(group, &frame);
  GetClientRect(group, &client);
  const int w = client.right - client.left, h = frame.bottom - frame.top;
  band.b = static_cast<int>(static_cast<float>(w < h ? w : h) * scale);
  return band;
}

RECT pageOf(HWND group) {
  RECT client;
  GetClientRect(group, &client);
  MapWindowPoints(group, nullptr, reinterpret_cast<POINT*>(&client), 2);
  return client;
}

// ---- Split mode ----

struct SplitSearch {
  HWND found;
};
BOOL CALLBACK findSplit(HWND window, LPARAM param) {
  wchar_t title[16] = L"x";
  GetWindowTextW(window, title, 16);
  RECT rect;
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process != GetCurrentProcessId() && title[0] == 0 && IsWindowVisible(window) && GetWindowRect(window, &rect) &&
      rect.right - rect.left == screenWidth() && rect.bottom - rect.top == screenHeight() &&
      (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) && !(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYERED) &&
      !GetWindow(window, GW_OWNER)) {
    reinterpret_cast<SplitSearch*>(param)->found = window;
  }
  return TRUE;
}

// The split button of the left quick launcher (shown with QuickLauncher\SplitAnnote).
POINT splitLauncherButton() {
  namespace ql = main::quicklauncher;
  const ql::Rect screen{0, 0, screenWidth(), screenHeight()};
  const ql::Scaled scaled = ql::scaleFor(screen, 96);
  const std::vector<int32_t> buttons = ql::buttonsFor(ql::kSplitNoteButton, 0, 0);
  // Where the board places the bar: the place stored before the start (the bottom edge,
  // storeLauncherPlaceAtTheBottom), kept inside the work area.
  RECT work = {};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const ql::Rect area{work.left, work.top, work.right, work.bottom};
  const ql::Stack stack = ql::keptInside(
      ql::stackFor(screen, scaled, ql::positionFromStored(65536), static_cast<int32_t>(buttons.size())), scaled, area);
  const ql::Rect bar = ql::barRect(area, scaled, stack, 1, 0);
  const int x = (bar.left + bar.right) / 2;
  int top = -1, bottom = -1;
  for (int y = bar.top; y < bar.bottom; ++y) {
    if (ql::hitTest(bar, scaled, buttons, x, y) != ql::kSplitNote) continue;
    if (top < 0) top = y;
    bottom = y;
  }
  return {x, top < 0 ? -1 : (top + bottom) / 2};
}

// Split mode's bars: the menu bar along the top, sized to its buttons (close at both
// ends), and each pane's bar with its band along the pane's bottom.
struct SplitBars {
  RECT menu = {0, 0, 0, 0};
  std::vector<RECT> panes;
  POINT closeLeft() const { return {menu.left + (menu.bottom - menu.top) / 2, (menu.top + menu.bottom) / 2}; }
  POINT closeRight() const { return {menu.right - (menu.bottom - menu.top) / 2, (menu.top + menu.bottom) / 2}; }
  std::vector<POINT> buttons() const {
    std::vector<POINT> points = {closeLeft(), closeRight()};
    for (const RECT& pane : panes) points.push_back({(pane.left + pane.right) / 2, pane.bottom - 10});
    return points;
  }
  // A row just below the top edge of each pane's band, as CSplitViewGroup scales it.
  std::vector<BandRow> bands() const {
    const int width = screenWidth(), height = screenHeight(), shorter = width < height ? width : height;
    const double barScale = shorter > 720 ? 1012.5 / shorter : 1.40625;
    const int b = static_cast<int>(static_cast<float>(barScale * 0.05 * 160.0 / 96.0) * static_cast<float>(height));
    std::vector<BandRow> rows;
    for (const RECT& pane : panes) rows.push_back({pane.left + 10, pane.right - 10, pane.bottom - b + 6});
    return rows;
  }
};

SplitBars splitBars(HWND group) {
  SplitBars bars;
  for (HWND window : ownedWindows(group)) {
    RECT rect;
    GetWindowRect(window, &rect);
    if (rect.top < screenHeight() / 2) {
      bars.menu = rect;
    } else {
      bars.panes.push_back(rect);
    }
  }
  return bars;
}

// The annotation band: the picked pen's button and the first swatch are what the user
// touches; the tap between redo and the first pen is refused by the picker. Its rows are
// not asked of the screen: the desktop's snapshot above it may be as dark.
PenBand annotationBand(const Run& run) {
  const int width = screenWidth(), height = screenHeight();
  const BandGeometry band{{0, 0, width, height}, run.band};
  const int pensLeft = (width - run.pens * run.band - 8 * run.band) / 2;
  const POINT pen = {pensLeft + run.band / 2 + kPenSlot * run.band, height - run.band / 2};
  return {band, run.pens, {pen, band.swatch(0, run.pens)}, {}, {pensLeft - run.band * 7 / 10, height - run.band / 2}};
}

}  // namespace

// Before the board starts: the left quick launcher shows the split button, as a teacher
// who uses split mode has it.
bool offerSplitMode() {
  HKEY key;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Varnoke\\Quillora3\\QuickLauncher", 0, nullptr, 0, KEY_SET_VALUE,
                      nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const DWORD one = 1;
  const bool set = RegSetValueExW(key, L"SplitAnnote", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one) ==
                   ERROR_SUCCESS;
  RegCloseKey(key);
  return set;
}

// On the full-screen page view (open from the document steps): a click on the page, then
// the document bar still on top.
bool pageClick(Run& run) {
  const BandGeometry band = fullScreenBand();
  clickAt(screenWidth() / 2, screenHeight() / 5);
  return barsOnTop(run.group, {band.logo(), band.close()}, band.bandPixels());
}

bool pageColours(Run& run) { return openColourPicker(pageBand(), run.group); }

bool pageColoursClosed(Run& run) { return closeColourPicker(pageBand(), run.group); }

bool pageNoteProperties(Run& run) {
  return openFromMenu(fullScreenBand(), run.group, main::view::controlbar::MenuRow::kNoteProperties);
}

bool pageClosed(Run& run) {
  const bool closed = closeByButton(fullScreenBand().close(), run.group);
  run.group = nullptr;
  return closed;
}

// Ctrl+Shift+Alt+F11 opens the windowed note: a frame in the middle of the screen with its
// bar along the frame's bottom.
bool openWindowed(Run& run) {
  pressKeys({VK_CONTROL, VK_SHIFT, VK_MENU, VK_F11});
  WindowedSearch search{nullptr};
  if (!quillora::testsupport::awaitTrue([&] {
        search.found = nullptr;
        EnumWindows(findWindowed, reinterpret_cast<LPARAM>(&search));
        return search.found != nullptr && !ownedWindows(search.found).empty();
      })) {
    note("no windowed note");
    return false;
  }
  run.group = search.found;
  Sleep(800);  // the band slides in
  const BandGeometry band = windowedBand(run.group);
  return barsOnTop(run.group, {band.logo(), band.close()}, band.bandPixels());
}

bool windowedStroke(Run& run) {
  const RECT page = pageOf(run.group);
  dragAcross(page.left + (page.right - page.left) / 4, page.right - (page.right - page.left) / 4,
             page.top + (page.bottom - page.top) / 3);
  const BandGeometry band = windowedBand(run.group);
  return barsOnTop(run.group, {band.logo(), band.close()}, band.bandPixels());
}

bool windowedClick(Run& run) {
  const RECT page = pageOf(run.group);
  clickAt((page.left + page.right) / 2, page.top + (page.bottom - page.top) / 5);
  const BandGeometry band = windowedBand(run.group);
  return barsOnTop(run.group, {band.logo(), band.close()}, band.bandPixels());
}

// A double click on the frame's caption maximises it; the bar follows, on top.
bool windowedMaximised(Run& run) {
  RECT frame;
  GetWindowRect(run.group, &frame);
  const int x = frame.left + (frame.right - frame.left) / 3;
  const int y = frame.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2;
  clickAt(x, y);
  clickAt(x, y);
  if (!quillora::testsupport::awaitTrue([&] { return IsZoomed(run.group) != FALSE; }, kStackPatience)) {
    note("the frame did not maximise");
    return false;
  }
  // The bar follows the frame.
  if (!quillora::testsupport::awaitTrue([&] { return windowedBand(run.group).bar.left < 20; }, kStackPatience)) {
    note("the bar did not follow the frame");
    return false;
  }
  Sleep(300);
  const BandGeometry band = windowedBand(run.group);
  return barsOnTop(run.group, {band.logo(), band.close()}, band.bandPixels());
}

bool windowedMaximisedClick(Run& run) {
  const RECT page = pageOf(run.group);
  clickAt((page.left + page.right) / 2, page.top + (page.bottom - page.top) / 5);
  const BandGeometry band = windowedBand(run.group);
  return barsOnTop(run.group, {band.logo(), band.close()}, band.bandPixels());
}

// The frame's height bounds the logo menu: its lower rows show, Remote Settings among them.
bool windowedClosed(Run& run) {
  const bool closed = closeByButton(windowedBand(run.group).close(), run.group);
  run.group = nullptr;
  return closed;
}

// The left quick launcher's split button splits the screen into panes, each with its
// bar, under a menu bar whose close buttons slide down at the top corners.
bool openSplit(Run& run) {
  const POINT button = splitLauncherButton();
  if (button.y < 0) {
    note("no split button on the launcher");
    return false;
  }
  SplitSearch search{nullptr};
  const auto shown = [&] {
    search.found = nullptr;
    EnumWindows(findSplit, reinterpret_cast<LPARAM>(&search));
    return search.found != nullptr;
  };
  // A minimised launcher opens with the first click and acts on the second.
  for (int click = 0; click < 2 && !shown(); ++click) {
    clickAt(button.x, button.y);
    quillora::testsupport::awaitTrue(shown, std::chrono::milliseconds(2000));
  }
  if (!search.found) {
    note("no split group");
    return false;
  }
  run.group = search.found;
  Sleep(1500);  // the menu bar's buttons slide down after half a second
  const SplitBars bars = splitBars(run.group);
  if (bars.panes.size() < 2 || bars.menu.right <= bars.menu.left) {
    note("split mode without its menu bar or pane bars");
    printOrder(run.group);
    return false;
  }
  return barsOnTop(run.group, bars.buttons(), bars.bands());
}

bool splitStroke(Run& run) {
  const int width = screenWidth(), height = screenHeight();
  dragAcross(width / 8, width * 3 / 8, height / 2);
  const SplitBars bars = splitBars(run.group);
  return barsOnTop(run.group, bars.buttons(), bars.bands());
}

bool splitClick(Run& run) {
  const int width = screenWidth(), height = screenHeight();
  clickAt(width * 3 / 4, height / 3);
  const SplitBars bars = splitBars(run.group);
  return barsOnTop(run.group, bars.buttons(), bars.bands());
}

bool splitClosed(Run& run) {
  const bool closed = closeByButton(splitBars(run.group).closeRight(), run.group);
  run.group = nullptr;
  return closed;
}

// The annotation again: a click on the desktop's snapshot, then the colour picker of the
// pen picked on the band; the band stays on top, and its close button closes it.
bool annotationClick(Run& run) {
  clickAt(screenWidth() / 2, screenHeight() / 5);
  return barsOnTop(run.group, annotationBand(run).buttons, {});
}

bool annotationColours(Run& run) { return openColourPicker(annotationBand(run), run.group); }

bool annotationColoursClosed(Run& run) { return closeColourPicker(annotationBand(run), run.group); }

}  // namespace boarduser
