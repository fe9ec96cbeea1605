/*
 * Pure arithmetic on rectangles, with no system calls. dpiChangedRect builds up to four places for
 * a window of one scaled size and asks the caller's predicate which of them keeps the window on
 * its monitor. nearestMonitor is what such a predicate can be built on, as the tests do.
 * Differences that could exceed 32 bits in the monitor search are widened first.
 */
#include "reader/rules/FrameGeometry.h"

#include <algorithm>
#include <cstdlib>

namespace reader {

namespace {

// The cast truncates toward zero, so -25.5 becomes -25 and not -26.
int32_t scaled(double scale, int32_t length) { return static_cast<int32_t>(scale * length); }

FrameRect placed(int32_t left, int32_t top, int32_t width, int32_t height) {
  return FrameRect{left, top, left + width, top + height};
}

// The edge of low..high nearest to centre; the high edge on a tie.
int32_t nearestEdge(int32_t centre, int32_t low, int32_t high) {
  // Both distances are widened before the subtraction, which could overflow in 32 bits.
  return std::llabs(static_cast<long long>(centre) - low) < std::llabs(static_cast<long long>(centre) - high) ? low
                                                                                                              : high;
}

// Distance between two intervals on one axis; 0 when they overlap or just touch.
long long gap(int32_t aLow, int32_t aHigh, int32_t bLow, int32_t bHigh) {
  if (aHigh < bLow) return static_cast<long long>(bLow) - aHigh;
  if (bHigh < aLow) return static_cast<long long>(aLow) - bHigh;
  return 0;
}

}  // namespace

FrameRect dpiChangedRect(const FrameRect& normal, FramePoint cursor, double sx, double sy, const FrameRect& monitor,
                         const OnWindowMonitor& onWindowMonitor) {
  const int32_t width = scaled(sx, normal.right - normal.left);
  const int32_t height = scaled(sy, normal.bottom - normal.top);
  // The cursor keeps its relative place in the window: left 2000, cursor 2100 and factor 2 give
  // 2100 - 200 = 1900.
  const int32_t cursorLeft = cursor.x + scaled(sx, normal.left - cursor.x);
  const int32_t cursorTop = cursor.y + scaled(sy, normal.top - cursor.y);
  FrameRect result = placed(cursorLeft, cursorTop, width, height);
  if (onWindowMonitor(result)) return result;

  const int32_t edgeX = nearestEdge((normal.left + normal.right) / 2, monitor.left, monitor.right);
  const int32_t edgeY = nearestEdge((normal.top + normal.bottom) / 2, monitor.top, monitor.bottom);
  // An edge that merely touches the old rectangle does not cut it.
  const bool cutVertically = normal.left < edgeX && edgeX < normal.right;
  const bool cutHorizontally = normal.top < edgeY && edgeY < normal.bottom;
  const int32_t edgeLeft = edgeX + scaled(sx, normal.left - edgeX);
  const int32_t edgeTop = edgeY + scaled(sy, normal.top - edgeY);
  // With both edges cutting, one axis is moved at a time first; the last candidate is returned
  // without asking.
  if (cutVertically) {
    result = placed(edgeLeft, cursorTop, width, height);
    if (onWindowMonitor(result) || !cutHorizontally) return result;
    result = placed(cursorLeft, edgeTop, width, height);
    if (onWindowMonitor(result)) return result;
    return placed(edgeLeft, edgeTop, width, height);
  }
  if (cutHorizontally) return placed(cursorLeft, edgeTop, width, height);
  return result;
}

int nearestMonitor(const FrameRect& rect, const FrameRect* monitors, int count) {
  int best = -1;
  long long bestOverlap = 0;
  for (int i = 0; i < count; ++i) {
    const FrameRect& m = monitors[i];
    // Both extents must be positive before they are multiplied, or two negative ones would look
    // like an overlap.
    const long long w = std::min(rect.right, m.right) - static_cast<long long>(std::max(rect.left, m.left));
    const long long h = std::min(rect.bottom, m.bottom) - static_cast<long long>(std::max(rect.top, m.top));
    const long long overlap = w > 0 && h > 0 ? w * h : 0;
    // The strict comparison keeps the first monitor on a tie and leaves best at -1 when nothing
    // overlaps.
    if (overlap > bestOverlap) {
      bestOverlap = overlap;
      best = i;
    }
  }
  if (best >= 0) return best;
  long long bestDistance = 0;
  for (int i = 0; i < count; ++i) {
    const FrameRect& m = monitors[i];
    const long long dx = gap(rect.left, rect.right, m.left, m.right);
    const long long dy = gap(rect.top, rect.bottom, m.top, m.bottom);
    // The squared distance orders monitors the same way, so no root is needed.
    const long long distance = dx * dx + dy * dy;
    if (best < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

int32_t minimumTrackingWidth(int32_t toolBarWidth, int32_t screenWidth, int32_t annotationBarWidth) {
  const int32_t width = std::max(toolBarWidth, static_cast<int32_t>(0.33 * screenWidth));
  return std::max(width, annotationBarWidth);
}

}  // namespace reader
