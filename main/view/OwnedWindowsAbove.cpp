#include "main/view/OwnedWindowsAbove.h"

#include <algorithm>

namespace main {
namespace view {

namespace {

struct Search {
  HWND group;
  std::vector<std::pair<int, HWND>> found;  // (depth below the group, window), top first
};

// How many owner steps from window up to group; 0 when the chain never reaches it.
int ownerDepth(HWND window, HWND group) {
  int depth = 0;
  for (HWND owner = GetWindow(window, GW_OWNER); owner; owner = GetWindow(owner, GW_OWNER)) {
    ++depth;
    if (owner == group) return depth;
    if (depth > 8) break;  // no board window nests deeper; a loop would never end
  }
  return 0;
}

BOOL CALLBACK collect(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<Search*>(param);
  if (!IsWindowVisible(window)) return TRUE;
  if (const int depth = ownerDepth(window, search->group)) search->found.emplace_back(depth, window);
  return TRUE;
}

}  // namespace

std::vector<HWND> windowsOwnedBy(HWND group) {
  Search search{group, {}};
  if (!group || !IsWindow(group)) return {};
  // EnumWindows lists top-level windows top first; bottom first keeps each kind's order
  // when they are raised in turn.
  EnumWindows(collect, reinterpret_cast<LPARAM>(&search));
  std::reverse(search.found.begin(), search.found.end());
  std::stable_sort(search.found.begin(), search.found.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<HWND> windows;
  windows.reserve(search.found.size());
  for (const auto& entry : search.found) windows.push_back(entry.second);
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
