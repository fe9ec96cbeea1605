#include "launchers/boarduser/StackingChecks.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>

#include "main/quicklauncher/LauncherGeometry.h"
#include "os/AwaitTestSupport.h"
#include "platform_windows/base/OwnerChain.h"
#include "platform_windows/input/SystemInputTestSupport.h"

namespace boarduser {

using platform_windows::ownerDepth;
using platform_windows::testsupport::clickAt;

void note(const char* what) {
  fprintf(stdout, "  stacking: %s\n", what);
  fflush(stdout);
}

// The shown windows the group owns (its bars, the windows opened from them), top first.
std::vector<HWND> ownedWindows(HWND group) { return platform_windows::shownWindowsOwnedBy(group); }

namespace {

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

}  // namespace

// The window order, top first, for a failure's output.
void printOrder(HWND group) {
  EnumWindows(printWindow, reinterpret_cast<LPARAM>(group));
  fflush(stdout);
}

namespace {

// A dark pixel: the bars' bands are black where they draw no button.
bool dark(uint32_t pixel) { return (pixel >> 16 & 0xFF) < 0x50 && (pixel >> 8 & 0xFF) < 0x50 && (pixel & 0xFF) < 0x50; }


bool bandShown(const platform_windows::ReadPixels& screen, const BandRow& row) {
  int samples = 0, black = 0;
  for (int x = row.left; x < row.right; x += 4) {
    ++samples;
    black += dark(screenPixel(screen, x, row.y)) ? 1 : 0;
  }
  return samples > 0 && black * 2 > samples;
}

}  // namespace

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


BandGeometry fullScreenBand() {
  const int width = screenWidth(), height = screenHeight();
  return {{0, 0, width, height}, bandHeight(height, width)};
}

bool closeByCaptionButton(HWND window) {
  // The first caption button from the right.
  RECT client = {};
  GetClientRect(window, &client);
  POINT corner = {client.right, client.top};
  ClientToScreen(window, &corner);
  const int y = corner.y + GetSystemMetrics(SM_CYCAPTION) / 2;
  const auto hit = [&](int at) {
    return SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(static_cast<int16_t>(at), static_cast<int16_t>(y)));
  };
  int x = corner.x - 1;
  while (x > corner.x - 200 && hit(x) != HTOBJECT) --x;
  if (hit(x) != HTOBJECT) {
    note("no close button on the caption");
    return false;
  }
  clickAt(x - 8, y);
  return quillora::testsupport::awaitTrue([&] { return !IsWindow(window); }, kStackPatience);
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

namespace {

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

}  // namespace

HWND findWindowedNote() {
  WindowedSearch search{nullptr};
  EnumWindows(findWindowed, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The windowed note's bar: the layered window it owns, its band along its bottom.
BandGeometry windowedBand(HWND group) {
  BandGeometry band{{0, 0, 0, 0}, 0};
  // The widest: the notices the frame owns are layered too.
  for (HWND window : ownedWindows(group)) {
    RECT rect;
    if ((GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYERED) && GetWindowRect(window, &rect) &&
        rect.right - rect.left > band.bar.right - band.bar.left) {
      band.bar = rect;
    }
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
  band.room = h - band.b;
  return band;
}

RECT pageOf(HWND group) {
  RECT client;
  GetClientRect(group, &client);
  MapWindowPoints(group, nullptr, reinterpret_cast<POINT*>(&client), 2);
  return client;
}

// ---- Split mode ----

namespace {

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

}  // namespace

HWND findSplitGroup() {
  SplitSearch search{nullptr};
  EnumWindows(findSplit, reinterpret_cast<LPARAM>(&search));
  return search.found;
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


SplitBars splitBars(HWND group) {
  SplitBars bars;
  for (HWND window : ownedWindows(group)) {
    RECT rect;
    GetWindowRect(window, &rect);
    // By the bottom: a pane's bar grows up the screen while its colour picker is open.
    if (rect.bottom < screenHeight() / 2) {
      bars.menu = rect;
    } else {
      bars.panes.push_back(rect);
    }
  }
  return bars;
}

}  // namespace boarduser
