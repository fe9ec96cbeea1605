#include "main/view/OwnedWindowsAbove.h"

#include <algorithm>

namespace main {
namespace view {

namespace {

// The kind of an owned window, upwards: a bar, a window opened from a bar, a window another
// thread put over the mode (the advice window's notices, its confirm box and veil).
int kindOf(HWND window, HWND group) {
  if (GetWindowThreadProcessId(window, nullptr) != GetWindowThreadProcessId(group, nullptr)) return 3;
  return ownerDepth(window, group) == 1 ? 1 : 2;
}

// Whether no shown window above window in the order covers part of it, other than the
// ones the group owns; any tells whether a shown window lies above it at all. Another
// program's window elsewhere on the screen (the tray's tooltip) covers nothing of it.
bool nothingForeignOver(HWND window, HWND group, bool& any) {
  any = false;
  RECT rect, aboveRect, common;
  if (!GetWindowRect(window, &rect)) return false;
  for (HWND above = GetWindow(window, GW_HWNDPREV); above; above = GetWindow(above, GW_HWNDPREV)) {
    if (!IsWindowVisible(above)) continue;
    any = true;
    if (ownerDepth(above, group) == 0 && GetWindowRect(above, &aboveRect) &&
        IntersectRect(&common, &rect, &aboveRect)) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::vector<HWND> windowsOwnedBy(HWND group) {
  // Bottom first keeps each kind's order when they are raised in turn.
  std::vector<HWND> windows = platform_windows::shownWindowsOwnedBy(group);
  std::reverse(windows.begin(), windows.end());
  std::stable_sort(windows.begin(), windows.end(),
                   [group](HWND a, HWND b) { return kindOf(a, group) < kindOf(b, group); });
  return windows;
}

bool inFront(HWND group) {
  HWND front = GetForegroundWindow();
  return front && (front == group || ownerDepth(front, group) != 0);
}

int raiseOwnedWindows(HWND group) {
  const bool topmostGroup = (GetWindowLongW(group, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
  const bool front = inFront(group);
  int raised = 0;
  bool lifted = false;
  const std::vector<HWND> owned = windowsOwnedBy(group);
  for (HWND window : owned) {
    const bool ownTopmost = (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    const bool othersWindow = kindOf(window, group) == 3;
    // A topmost window of another thread over a group that is not (a notice over the
    // windowed note) is above it by its band already; raising it there moves the group
    // over the bars under Wine.
    if (ownTopmost && !topmostGroup && othersWindow) continue;
    // The group's own windows share its band. A bar is made topmost, and Wine may make it
    // so again when it moves it; over the windowed note it would then stay over the
    // program the user goes to, and be left under the frame on the screen, which Wine
    // shows over everything after a maximise.
    const bool topmost = topmostGroup;
    // Out of front, a window that is not topmost goes just above the group: it must not
    // cover the program the user went to.
    HWND after = topmost ? HWND_TOPMOST : ownTopmost ? HWND_NOTOPMOST : HWND_TOP;
    if (!topmost && !front) {
      after = GetWindow(group, GW_HWNDPREV);
      if (after == window) continue;
      if (!after) after = HWND_TOP;
    }
    // Wine restacks the screen only for a window that becomes the first of its order: one
    // that is first already, while the screen shows the group over it (after a bar's menu
    // closed), goes just under the group first, which the screen does not see.
    if (topmost && !othersWindow && GetWindow(window, GW_HWNDPREV) == nullptr) {
      SetWindowPos(window, group, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOOWNERZORDER);
    }
    // Each goes above all of its kind even when the order already has it there: the order
    // Wine keeps may say so while the screen shows the group over it.
    if (SetWindowPos(window, after, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOOWNERZORDER)) {
      ++raised;
    }
    // Wine raises a window on the screen only when it becomes the first of the order: under
    // any topmost window (a notice, the tray's tooltip) a bar stays where the screen had
    // it, under the group shown over it. Through the top it is raised there too; the
    // notices go back over it below, and what else lies above it covers none of it.
    bool anyAbove = false;
    if (!topmost && (after == HWND_TOP || after == HWND_NOTOPMOST) && nothingForeignOver(window, group, anyAbove) &&
        anyAbove) {
      const UINT flags = SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOOWNERZORDER;
      SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, flags);
      SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, flags);
      lifted = true;
    }
  }
  if (lifted) {
    for (HWND window : owned) {
      if (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) {
        SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOOWNERZORDER);
      }
    }
  }
  return raised;
}

bool ownedWindowsInPlace(HWND group) {
  const std::vector<HWND> owned = windowsOwnedBy(group);
  if (owned.empty()) return true;
  // From the group upwards, the owned windows met: each kind at least as high as the one
  // met before it.
  size_t met = 0;
  int kindBelow = 0;
  for (HWND window = GetWindow(group, GW_HWNDPREV); window; window = GetWindow(window, GW_HWNDPREV)) {
    if (std::find(owned.begin(), owned.end(), window) == owned.end()) continue;
    const int kind = kindOf(window, group);
    if (kind < kindBelow) return false;
    kindBelow = kind;
    ++met;
  }
  return met == owned.size();
}

}  // namespace view
}  // namespace main
