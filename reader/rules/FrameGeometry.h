// The frame's window geometry that needs no window: where the window's normal rectangle
// goes when its monitor's DPI changes, and how narrow the window may become.
#pragma once

#include <cstdint>
#include <functional>

namespace reader {

struct FrameRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  bool operator==(const FrameRect& other) const {
    return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
  }
};

struct FramePoint {
  int32_t x = 0;
  int32_t y = 0;
};

// Whether a rectangle's nearest monitor is the window's monitor.
using OnWindowMonitor = std::function<bool(const FrameRect&)>;

// The new normal rectangle after the DPI changed by sx, sy (new / old per axis): the
// size scaled, the place scaled around the cursor; when that leaves the window's monitor,
// scaled around the monitor edge that cuts the old rectangle instead, so the window stays
// on the monitor the user moved it to.
FrameRect dpiChangedRect(const FrameRect& normal, FramePoint cursor, double sx, double sy, const FrameRect& monitor,
                         const OnWindowMonitor& onWindowMonitor);

// The monitor whose rectangle is nearest to rect, as the system picks it: the largest
// overlap, else the smallest distance; the first on a tie. -1 for no monitors.
int nearestMonitor(const FrameRect& rect, const FrameRect* monitors, int count);

// The least width the user can drag the window to: the tool bar's least width or a
// third of the screen (0.33, truncated), whichever is larger, and at least the
// annotation bar's width (0 when there is none).
int32_t minimumTrackingWidth(int32_t toolBarWidth, int32_t screenWidth, int32_t annotationBarWidth);

}  // namespace reader
