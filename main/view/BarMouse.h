// A bar window's mouse messages handed on to its bar in screen coordinates.
#pragma once

#include <windows.h>

#include <cstdint>

#include "classlib/wnd/CWnd.h"

namespace main {
namespace view {

// WM_LBUTTONDOWN, WM_LBUTTONUP or WM_MOUSEMOVE (lParam in bar's client coordinates) to
// down, up or move, each called with the point on the screen.
template <class Down, class Up, class Move>
void toBarMouse(const CWnd& bar, UINT message, LPARAM lParam, Down down, Up up, Move move) {
  POINT p = {static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
  bar.ClientToScreen(&p);
  const float x = static_cast<float>(p.x), y = static_cast<float>(p.y);
  if (message == WM_LBUTTONDOWN) {
    down(x, y);
  } else if (message == WM_LBUTTONUP) {
    up(x, y);
  } else {
    move(x, y);
  }
}

}  // namespace view
}  // namespace main
