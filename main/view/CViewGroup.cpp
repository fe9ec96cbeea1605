#include "main/view/CViewGroup.h"

#include "main/view/MainWndServices.h"
#include "main/view/OwnedWindowsAbove.h"

namespace main {
namespace view {

namespace {
MainWndServices* theMainWnd = nullptr;
}

MainWndServices* mainWnd() { return theMainWnd; }
void setMainWnd(MainWndServices* services) { theMainWnd = services; }

void CViewGroup::PostNcDestroy() {
  if (MainWndServices* services = mainWnd()) services->onViewGroupDestroyed(this);
  delete this;
}

LRESULT CViewGroup::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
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
    case WM_ACTIVATE:
      keepOwnedAbove();
      return CWnd::WindowProc(message, wParam, lParam);
    case WM_MOUSEACTIVATE:
      // A click into the group's page or views: Wine may show the group over its bars
      // afterwards while its window order still has them above. Not on the frame: the
      // raises between the two clicks on a caption would keep it from maximising.
      if (LOWORD(lParam) == HTCLIENT) keepOwnedAbove();
      return CWnd::WindowProc(message, wParam, lParam);
    case WM_WINDOWPOSCHANGED: {
      const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
      if (pos && !(pos->flags & SWP_NOZORDER)) keepOwnedAbove();
      return CWnd::WindowProc(message, wParam, lParam);
    }
    case WM_TIMER:
      if (wParam == kWatchOwnedTimer) {
        // Only a window the order shows out of its place is put back: on Windows none
        // ever is, and a raise of every bar would lift them over what others put above.
        if (!ownedWindowsInPlace(m_hWnd)) keepOwnedAbove();
        return 0;
      }
      if (wParam != kRaiseOwnedTimer) return CWnd::WindowProc(message, wParam, lParam);
      raising_ = true;
      raiseOwnedWindows(m_hWnd);
      raising_ = false;
      if (--raiseTicks_ <= 0) KillTimer(kRaiseOwnedTimer);
      return 0;
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}

void CViewGroup::keepOwnedAbove() {
  if (raising_ || !m_hWnd) return;
  raising_ = true;
  raiseOwnedWindows(m_hWnd);
  raising_ = false;
  raiseTicks_ = kRaiseOwnedTicks;
  SetTimer(kRaiseOwnedTimer, kRaiseOwnedPeriodMs);
  if (!watching_) watching_ = SetTimer(kWatchOwnedTimer, kWatchOwnedPeriodMs) != 0;
}

}  // namespace view
}  // namespace main
