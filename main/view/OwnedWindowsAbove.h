// Keeps the windows a view group owns above the group: its bars (owned layered popups),
// the windows opened from a bar (owned by the bar), and the windows others put over the
// mode (the advice window's notices and its confirm box, owned by the group from their
// own thread), in that order upwards. Windows keeps owned windows above their owner by
// itself. Wine 8 does not: some time after an activation or a click it stacks the owner
// over its own bars, and a moment after a bar changes its size it puts the bar below the
// owner, and tells no window either time. So the group puts them back (see CViewGroup)
// after each change of activation or of its place in the order and after a click into
// it, and when a watch finds one out of its place.
// UI thread of the group.
#pragma once

#include <windows.h>

#include <vector>

#include "platform_windows/base/OwnerChain.h"

namespace main {
namespace view {

using platform_windows::ownerDepth;

// The shown top-level windows whose owner, or an owner of their owner, is group, by kind:
// the group's own bars, then the windows opened from them, then the windows of other
// threads; each kind bottom first.
std::vector<HWND> windowsOwnedBy(HWND group);

// Puts every window windowsOwnedBy(group) lists above the group, in that list's order, so
// that a window opened from a bar ends above the bar and a notice or the confirm box above
// both. Above a topmost group a window goes to the top of the topmost windows. Above one
// that is not, another thread's topmost window (a notice) stays where it is, and the
// group's own windows, even when made topmost, go to the top of the windows that are not
// topmost while the group or a window it owns is in front, and just above the group while
// it is not. A window under topmost windows, none of
// which but the group's own covers a part of it, goes through the top first, and the
// group's go back over it: under Wine that is what raises it on the screen too. Over a
// topmost group a window of its own that is first in the order already goes under the group
// and back, so that the screen is restacked too. None is activated. The number of windows put back.
int raiseOwnedWindows(HWND group);

// Whether the foreground window is group or one it owns.
bool inFront(HWND group);

// Whether every window windowsOwnedBy(group) lists lies above the group in the window
// order (GetWindow's GW_HWNDPREV from the group reaches it), and none below a window of a
// kind it must be above.
bool ownedWindowsInPlace(HWND group);

}  // namespace view
}  // namespace main
