// A drawing view's touch set-up at WM_CREATE: fine touch and palms wanted, the system's
// touch feedback, press-and-hold and flicks off, every gesture blocked, so that each
// contact reaches the view as WM_TOUCH.
#pragma once

#include <windows.h>

#include "platform_windows/input/TouchEntryPoints.h"

namespace main {
namespace view {

// major/minor: the Windows version (GetVersion); before 6.2 the pen service's window
// property does what the feedback settings do later.
void registerViewForTouch(const platform_windows::TouchEntryPoints& entryPoints, HWND view, DWORD major,
                          DWORD minor);

}  // namespace view
}  // namespace main
