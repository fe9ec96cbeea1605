// Keeps the windows a top-level window owns above it, whatever the window is (a view
// group, the reader's frame with its annotation bar): after a change of its activation or
// of its place in the window order, and after a click into its client area, they are put
// back at once and on the next ticks; and a watch, from the first of these on, puts them
// back whenever the order shows one out of its place (see OwnedWindowsAbove.h for why
// Wine needs it and how they are put back). The window's procedure hands it every
// message before its own handling. UI thread of the window.
#pragma once

#include <windows.h>

namespace main {
namespace view {

class OwnedWindowsKeeper {
 public:
  // The timers it sets on the window: the raises this often, this many times after each
  // change; the watch this often while the window lives.
  static constexpr UINT_PTR kRaiseTimer = 43;
  static constexpr UINT kRaisePeriodMs = 50;
  static constexpr int kRaiseTicks = 20;
  static constexpr UINT_PTR kWatchTimer = 44;
  static constexpr UINT kWatchPeriodMs = 250;

  // A message of window before its own handling; true when it was one of the keeper's
  // timers, which then needs nothing more.
  bool onMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // Puts the owned windows back above window now and on the next ticks.
  void keepAbove(HWND window);

 private:
  int raiseTicks_ = 0;
  bool raising_ = false;  // its own SetWindowPos calls must not start the ticks again
  bool watching_ = false;
};

}  // namespace view
}  // namespace main
