/*
 * Tries rectangles in turn until onMonitor accepts one: scaled about the pointer or centre, then
 * about the nearer side edge, then about the nearer top or bottom edge. An edge counts only if it
 * cuts the old rectangle, and the last fallback is returned even when it is not accepted.
 */
#include "platform/gui/DpiRescale.h"

#include <cstdlib>

namespace quillora::gui {

namespace {

// The position p scaled about the fixed point at.
int32_t scaleAbout(int32_t at, int32_t p, float scale) {
  return at + static_cast<int32_t>(static_cast<float>(p - at) * scale);
}

}  // namespace

IRect rescaleForDpi(const DpiRescaleInput& in, const std::function<bool(const IRect&)>& onMonitor) {
  const IRect& old = in.normal;
  const IRect& m = in.monitor;
  const int32_t width = static_cast<int32_t>(static_cast<float>(old.right - old.left) * in.scaleX);
  const int32_t height = static_cast<int32_t>(static_cast<float>(old.bottom - old.top) * in.scaleY);
  const int32_t centreX = (old.left + old.right) / 2;
  const int32_t centreY = (old.top + old.bottom) / 2;
  const int32_t ax = in.atPointer ? in.pointerX : centreX;
  const int32_t ay = in.atPointer ? in.pointerY : centreY;

  // Positions scale by the horizontal factor both ways.
  IRect r;
  r.left = scaleAbout(ax, old.left, in.scaleX);
  r.top = scaleAbout(ay, old.top, in.scaleX);
  // Built from the scaled size, so moving the fixed point changes the position but never the width
  // or height.
  r.right = r.left + width;
  r.bottom = r.top + height;
  if (onMonitor(r)) return r;

  const int32_t edgeX = std::abs(centreX - m.left) < std::abs(centreX - m.right) ? m.left : m.right;
  const int32_t edgeY = std::abs(centreY - m.top) < std::abs(centreY - m.bottom) ? m.top : m.bottom;
  const bool cutsX = edgeX > old.left && edgeX < old.right;
  const bool cutsY = edgeY > old.top && edgeY < old.bottom;
  if (cutsX) {
    // An edge at 1000 with the old left at 900 and a factor of 2 gives 1000 - 200 = 800.
    r.left = scaleAbout(edgeX, old.left, in.scaleX);
    r.right = r.left + width;
    if (onMonitor(r) || !cutsY) return r;
    // Puts left back to its first place, so that the horizontal edge is tried alone.
    r.left = scaleAbout(ax, old.left, in.scaleX);
    r.right = r.left + width;
    r.top = scaleAbout(edgeY, old.top, in.scaleX);
    r.bottom = r.top + height;
    if (onMonitor(r)) return r;
    r.left = scaleAbout(edgeX, old.left, in.scaleX);
    r.right = r.left + width;
    return r;
  }
  if (cutsY) {
    r.top = scaleAbout(edgeY, old.top, in.scaleX);
    r.bottom = r.top + height;
  }
  return r;
}

}  // namespace quillora::gui
