/*
 * Holds the pointer through which groups reach the main window, and turns window messages into the
 * OnDestroy, OnSize and OnMove hooks of the subclasses.
 */
#include "main/view/CViewGroup.h"

#include "main/view/MainWndServices.h"

namespace main {
namespace view {

namespace {
MainWndServices* theMainWnd = nullptr;
}

MainWndServices* mainWnd() { return theMainWnd; }
void setMainWnd(MainWndServices* services) { theMainWnd = services; }

void CViewGroup::PostNcDestroy() {
  // The main window is told while the object is still whole; after the delete no member may be
  // touched, so overrides call this last.
  if (MainWndServices* services = mainWnd()) services->onViewGroupDestroyed(this);
  delete this;
}

LRESULT CViewGroup::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The keeper sees each message first; one it claims reaches neither the hooks nor the default
  // handling.
  if (ownedAbove_.onMessage(m_hWnd, message, wParam, lParam)) return 0;
  switch (message) {
    case WM_DESTROY:
      OnDestroy();
      return CWnd::WindowProc(message, wParam, lParam);
    case WM_SIZE: {
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      OnSize(static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam)));
      return result;
    }
    case WM_MOVE: {
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      OnMove();
      return result;
    }
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}

void CViewGroup::keepOwnedAbove() { ownedAbove_.keepAbove(m_hWnd); }

}  // namespace view
}  // namespace main
