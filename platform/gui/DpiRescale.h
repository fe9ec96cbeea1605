// The new normal rectangle of a window that has moved onto a monitor of another DPI:
// scaled about the pointer while the user drags or sizes it, else about its centre, and
// pulled back across the monitor's edge when the scaled rectangle would belong to
// another monitor. Screen coordinates; right and bottom exclusive.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/IRect.h"

namespace quillora::gui {

struct DpiRescaleInput {
  IRect normal;            // the window's normal rectangle before
  IRect monitor;           // the whole area of the monitor the window is on now
  float scaleX = 1.0f;     // new DPI / old DPI across
  float scaleY = 1.0f;     // new DPI / old DPI down (sizes only: positions scale by scaleX)
  bool atPointer = false;  // the user drags or sizes the window: scale about the pointer
  int32_t pointerX = 0;
  int32_t pointerY = 0;
};

// onMonitor tells whether a rectangle belongs to that same monitor (its nearest one).
IRect rescaleForDpi(const DpiRescaleInput& in, const std::function<bool(const IRect&)>& onMonitor);

}  // namespace quillora::gui
