/*
 * Carries a run's box through a matrix by bounding its mapped corners, so rotating a 2 by 2 box 45
 * degrees widens it to about 2.83.
 */
#include "platform/stroke/engine/PenRegion.h"

#include <algorithm>

#include "platform/PointF.h"

namespace quillora {
namespace stroke {

void PenRegion::transform(const Matrix23& m, const PenRegion& src) {
  first = src.first;
  count = src.count;
  owner = src.owner;
  // All four corners are mapped before any bound is overwritten, so src may be this same region.
  const PointF corners[4] = {m.map(src.minX, src.minY), m.map(src.maxX, src.minY), m.map(src.minX, src.maxY),
                             m.map(src.maxX, src.maxY)};
  minX = maxX = corners[0].x;
  minY = maxY = corners[0].y;
  for (const PointF& c : corners) {
    minX = std::min(minX, c.x);
    maxX = std::max(maxX, c.x);
    minY = std::min(minY, c.y);
    maxY = std::max(maxY, c.y);
  }
}

}  // namespace stroke
}  // namespace quillora
