// Float rectangle in page coordinates (object bounds, selection boxes).
#pragma once

#include <limits>

namespace quillora {

struct RectF {
  // The empty value: +infinity on the low sides, -infinity on the high sides, so that
  // uniting anything with it gives that thing.
  static constexpr float kEmptyLow = std::numeric_limits<float>::infinity();
  static constexpr float kEmptyHigh = -std::numeric_limits<float>::infinity();

  float left;
  float top;
  float right;
  float bottom;

  // Default-constructed rectangles are empty.
  constexpr RectF() : left(kEmptyLow), top(kEmptyLow), right(kEmptyHigh), bottom(kEmptyHigh) {}
  constexpr RectF(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}

  static constexpr RectF empty() { return RectF(); }
  constexpr bool isEmpty() const { return right < left; }

  void unite(float l, float t, float r, float b);
  void unite(const RectF& other) { unite(other.left, other.top, other.right, other.bottom); }

  friend constexpr bool operator==(const RectF& a, const RectF& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  }
  friend constexpr bool operator!=(const RectF& a, const RectF& b) { return !(a == b); }
};
static_assert(sizeof(RectF) == 16, "four floats");

}  // namespace quillora
