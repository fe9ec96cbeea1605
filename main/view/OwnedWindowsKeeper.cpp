#include "main/view/OwnedWindowsKeeper.h"

#include "main/view/OwnedWindowsAbove.h"

namespace main {
namespace view {

bool OwnedWindowsKeeper::onMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ACTIVATE:
      keepAbove(window);
      return false;
    case WM_MOUSEACTIVATE:
      // A click into the window's client area or its children: Wine may show the window
      // over what it owns afterwards while its window order still has them above. Not on
      // the frame: the raises between the two clicks on a caption would keep it from
      // maximising.
      if (LOWORD(lParam) == HTCLIENT) keepAbove(window);
      return false;
    case WM_WINDOWPOSCHANGED: {
      const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
      if (pos && !(pos->flags & SWP_NOZORDER)) keepAbove(window);
      return false;
    }
    case WM_TIMER:
      if (wParam == kWatchTimer) {
        // Only a window the order shows out of its place is put back: on Windows none
        // ever is, and a raise of every one would lift them over what others put above.
        if (!ownedWindowsInPlace(window)) keepAbove(window);
        return true;
      }
      if (wParam != kRaiseTimer) return false;
      raising_ = true;
      raiseOwnedWindows(window);
      raising_ = false;
      if (--raiseTicks_ <= 0) KillTimer(window, kRaiseTimer);
      return true;
    case WM_DESTROY:
      KillTimer(window, kRaiseTimer);
      KillTimer(window, kWatchTimer);
      watching_ = false;
      return false;
    default:
      return false;
  }
}

void OwnedWindowsKeeper::keepAbove(HWND window) {
  if (raising_ || !window) return;
  raising_ = true;
  raiseOwnedWindows(window);
  raising_ = false;
  raiseTicks_ = kRaiseTicks;
  SetTimer(window, kRaiseTimer, kRaisePeriodMs, nullptr);
  if (!watching_) watching_ = SetTimer(window, kWatchTimer, kWatchPeriodMs, nullptr) != 0;
}

}  // namespace view
}  // namespace main
