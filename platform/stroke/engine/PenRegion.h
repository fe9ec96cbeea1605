// One run of a stored pen object's points (a touch, or what an eraser left of it): where
// its points lie in the object's point list, their box grown by the line's half width, and
// who selected the run while the object is selected run by run. Every pen object and the
// unrecognised stroke keep one per run.
#pragma once

#include <cstdint>

#include "platform/Matrix23.h"

namespace quillora {
namespace stroke {

struct PenRegion {
  // The box of a Region that has no point yet: any point grows it to itself.
  static constexpr float kOpenBox = 268435456.0f;  // 2^28

  int32_t first;
  int32_t count;
  float minX;
  float minY;
  float maxX;
  float maxY;
  int32_t owner;  // 0: the run is not selected

  // A Region starting at point index first, with no point yet and no owner.
  static PenRegion open(int32_t first) { return PenRegion{first, 0, kOpenBox, kOpenBox, -kOpenBox, -kOpenBox, 0}; }

  // Grows the box by the point (x, y) plus and minus half in each direction.
  void grow(float x, float y, float half) {
    if (x - half < minX) minX = x - half;
    if (x + half > maxX) maxX = x + half;
    if (y - half < minY) minY = y - half;
    if (y + half > maxY) maxY = y + half;
  }

  // src's first, count and owner, with the box of src's four corners mapped by m.
  void transform(const Matrix23& m, const PenRegion& src);

  // Whether the box meets [left, right] x [top, bottom] (page units), as the eraser asks.
  bool meets(float left, float top, float right, float bottom) const {
    return minX <= right && maxX > left && minY <= bottom && maxY > top;
  }
};

}  // namespace stroke
}  // namespace quillora
