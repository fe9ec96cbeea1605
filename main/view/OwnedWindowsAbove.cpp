#include "main/view/OwnedWindowsAbove.h"

#include <algorithm>

namespace main {
namespace view {

std::vector<HWND> windowsOwnedBy(HWND group) {
  // Bottom first keeps each kind's order when they are raised in turn.
  std::vector<HWND> windows = platform_windows::shownWindowsOwnedBy(group);
  std::reverse(windows.begin(), windows.end());
  std::stable_sort(windows.begin(), windows.end(),
                   [group](HWND a, HWND b) { return ownerDepth(a, group) < ownerDepth(b, group); });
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
  for (HWND window : windowsOwnedBy(group)) {
    const bool ownTopmost = (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    // A topmost window over a group that is not (a notice over the windowed note) is above
    // it by its band already; raising it there moves the group over the bars under Wine.
    if (ownTopmost && !topmostGroup) continue;
    const bool topmost = topmostGroup || ownTopmost;
    // Out of front, a window that is not topmost goes just above the group: it must not
    // cover the program the user went to.
    HWND after = topmost ? HWND_TOPMOST : HWND_TOP;
    if (!topmost && !front) {
      after = GetWindow(group, GW_HWNDPREV);
      if (after == window) continue;
      if (!after) after = HWND_TOP;
    }
    // Each goes above all of its kind even when the order already has it there: the order
    // Wine keeps may say so while the screen shows the group over it.
    if (SetWindowPos(window, after, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOOWNERZORDER)) {
      ++raised;
    }
  }
  return raised;
}

bool ownedWindowsAbove(HWND group) {
  std::vector<HWND> above;
  for (HWND window = GetWindow(group, GW_HWNDPREV); window; window = GetWindow(window, GW_HWNDPREV)) {
    above.push_back(window);
  }
  for (HWND window : windowsOwnedBy(group)) {
    if (std::find(above.begin(), above.end(), window) == above.end()) return false;
  }
  return true;
}

}  // namespace view
}  // namespace main
