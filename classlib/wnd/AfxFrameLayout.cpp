/*
 * Turns a wanted rectangle into a deferred move within a layout pass shared by several windows.
 */
#include "classlib/wnd/AfxFrameLayout.h"

#include "classlib/wnd/AfxTrace.h"

void AfxRepositionWindow(AFX_SIZEPARENTPARAMS* layout, HWND hwnd, const RECT& rect) {
  if (!layout || !layout->hDWP || !hwnd) return;
  RECT now;
  GetWindowRect(hwnd, &now);
  // GetWindowRect answers in screen coordinates; both corners are mapped to the parent's before
  // comparing.
  MapWindowPoints(nullptr, GetParent(hwnd), reinterpret_cast<POINT*>(&now), 2);
  if (EqualRect(&now, &rect)) return;
  layout->hDWP = DeferWindowPos(layout->hDWP, hwnd, nullptr, rect.left, rect.top, rect.right - rect.left,
                                rect.bottom - rect.top, SWP_NOACTIVATE | SWP_NOZORDER);
  if (!layout->hDWP) AfxTraceLastError(AFX_HERE, GetLastError(), L"DeferWindowPos");
}
