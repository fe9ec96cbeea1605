// A mouse stroke on a reader page through the system's input queue, for the page view's
// and the save's tests. Test code only.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdlib>

#include "classlib/wnd/WndTestSupport.h"
#include "platform_windows/input/SystemInputTestSupport.h"

namespace reader::testsupport {

// A mouse stroke in small moves, each taken from the queue before the next is sent.
inline bool mouseStroke(POINT from, POINT to) {
  using platform_windows::testsupport::mouseAt;
  using platform_windows::testsupport::sendInputs;
  constexpr int kStep = 8;
  const int steps = std::max<int>(1, std::max<int>(std::abs(to.x - from.x), std::abs(to.y - from.y)) / kStep);
  if (!sendInputs({mouseAt(from.x, from.y, 0), mouseAt(from.x, from.y, MOUSEEVENTF_LEFTDOWN)})) return false;
  for (int i = 1; i <= steps; ++i) {
    ::testsupport::pumpFor(10);
    if (!sendInputs({mouseAt(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps, 0)})) return false;
  }
  ::testsupport::pumpFor(10);
  return sendInputs({mouseAt(to.x, to.y, MOUSEEVENTF_LEFTUP)});
}

}  // namespace reader::testsupport
