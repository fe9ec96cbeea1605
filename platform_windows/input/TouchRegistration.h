// A touch window's set-up at WM_CREATE (the drawing views, the touch size window): fine
// touch and palms wanted, the system's touch feedback, press-and-hold and flicks off,
// every gesture blocked, so that each contact reaches the window as WM_TOUCH.
#pragma once

#include <windows.h>

#include "platform_windows/input/TouchEntryPoints.h"

namespace platform_windows {

// major/minor: the Windows version (GetVersion); before 6.2 the pen service's window
// property does what the feedback settings do later.
void registerForTouch(const TouchEntryPoints& entryPoints, HWND view, DWORD major, DWORD minor);

}  // namespace platform_windows
