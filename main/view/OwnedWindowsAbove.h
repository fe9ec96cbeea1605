// Keeps the windows a view group owns above the group: its bars (owned layered popups)
// and the windows opened from a bar (owned by the bar). Windows keeps owned windows above
// their owner by itself. Wine 8 does not: some time after an activation it stacks the
// owner over its own bars, and a moment after a bar changes its size it puts the bar
// below the owner, and tells no window either time. So the group puts them back (see
// CViewGroup) after each change of activation or of its place in the order, and when a
// watch finds one below it.
// UI thread of the group.
#pragma once

#include <windows.h>

#include <vector>

#include "platform_windows/base/OwnerChain.h"

namespace main {
namespace view {

using platform_windows::ownerDepth;

// The shown top-level windows whose owner, or an owner of their owner, is group: those
// owned by the group first, then those owned by them, each kind bottom first.
std::vector<HWND> windowsOwnedBy(HWND group);

// Puts every window windowsOwnedBy(group) lists above the group, in that list's order, so
// that a window opened from a bar ends above the bar. Above a topmost group, or being
// topmost, a window goes to the top of the topmost windows; else to the top of the rest
// while the group or a window it owns is in front, and just above the group while it is
// not. None is activated. The number of windows put back.
int raiseOwnedWindows(HWND group);

// Whether the foreground window is group or one it owns.
bool inFront(HWND group);

// Whether every window windowsOwnedBy(group) lists lies above the group in the window
// order (GetWindow's GW_HWNDPREV from the group reaches it).
bool ownedWindowsAbove(HWND group);

}  // namespace view
}  // namespace main
