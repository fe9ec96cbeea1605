// A point in page or view coordinates.
#pragma once

namespace quillora {

struct PointF {
  float x;
  float y;

  friend constexpr bool operator==(const PointF& a, const PointF& b) { return a.x == b.x && a.y == b.y; }
  friend constexpr bool operator!=(const PointF& a, const PointF& b) { return !(a == b); }
};
static_assert(sizeof(PointF) == 8, "two floats");

}  // namespace quillora
