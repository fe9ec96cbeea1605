// A window's owner chain: how far up it a window reaches a given owner, and the shown
// top-level windows whose chain reaches it (a view group's bars and the windows opened
// from them). Shared by the board's views, their tests and the scripted user, which all
// judge the window order by it. Any thread.
#pragma once

#include <windows.h>

#include <vector>

namespace platform_windows {

// How many owner steps from window up to owner; 0 when the chain never reaches it (or
// window is owner). A chain is followed a few steps only: no board window nests deeper,
// and a loop would never end.
int ownerDepth(HWND window, HWND owner);

// The shown top-level windows whose owner, or an owner of their owner, is owner; top of
// the window order first.
std::vector<HWND> shownWindowsOwnedBy(HWND owner);

}  // namespace platform_windows
