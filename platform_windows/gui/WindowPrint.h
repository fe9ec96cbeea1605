// Prints a window tree into a device context (WM_PRINT): what PrintWindow and a
// screenshot taken without the screen need from windows that paint parts of themselves
// outside WM_PAINT, such as the drawn frame. UI thread of the windows.
#pragma once

#include <windows.h>

namespace platform_windows {

// Prints the visible children of parent, bottom of the z-order first, each at its place
// in window coordinates of parent (dc's origin is parent's top-left corner), with flags
// (PRF_ ...) for their own WM_PRINT.
void printChildren(HWND parent, HDC dc, LPARAM flags);

// The client area's top-left corner in window coordinates.
POINT clientOriginInWindow(HWND window);

}  // namespace platform_windows
