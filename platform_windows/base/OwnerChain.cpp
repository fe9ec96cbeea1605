/*
 * Follows owner links upwards from a window to tell how far below a given owner it sits, and lists
 * the visible windows so owned in the order EnumWindows gives them.
 */
#include "platform_windows/base/OwnerChain.h"

namespace platform_windows {

namespace {

// Bounds the walk: an owner more than eight links up counts as not found.
constexpr int kDeepestChain = 8;

struct Search {
  HWND owner;
  std::vector<HWND> found;
};

BOOL CALLBACK collect(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<Search*>(param);
  if (IsWindowVisible(window) && ownerDepth(window, search->owner) != 0) search->found.push_back(window);
  return TRUE;
}

}  // namespace

// A direct child in ownership gives 1, its own owned window 2; the owner itself gives 0.
int ownerDepth(HWND window, HWND owner) {
  if (!window || !owner) return 0;
  int depth = 0;
  for (HWND up = GetWindow(window, GW_OWNER); up && depth < kDeepestChain; up = GetWindow(up, GW_OWNER)) {
    ++depth;
    if (up == owner) return depth;
  }
  return 0;
}

std::vector<HWND> shownWindowsOwnedBy(HWND owner) {
  Search search{owner, {}};
  if (!owner || !IsWindow(owner)) return {};
  // EnumWindows lists the top-level windows top first.
  EnumWindows(collect, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace platform_windows
