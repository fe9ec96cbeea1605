// Drawing a pen's points into the coverage bitmap as runs of round-capped pieces whose
// radius may change from point to point: a disc where a run starts, else DrawLine from
// the previous point's disc to this one's. The pens whose points carry a width (or whose
// silhouette is a plain line) draw through it with their own radius per point, rim and
// coverage profile.
#pragma once

#include "classlib/CArray.h"
#include "platform/IRect.h"
#include "platform/Matrix23.h"
#include "platform/PointF.h"
#include "platform/bitmap/wBitmap8.h"

namespace quillora {
namespace stroke {

// Draws points first .. first + count - 1 (count < 0, or a range past the end: to the last
// point) mapped by m; radiusOf(point) is the radius in coverage pixels, rim the soft rim
// outside it (shaded by profile when given). The point before first decides whether first
// continues a run. A point equal to the previous one in place and radius adds nothing,
// its flag included. clip comes in as the clip (shapes that do not reach it by their
// radius plus rim are skipped, their points still taken as the previous one) and goes
// out as the box drawn.
template <class Point, class RadiusOf>
void renderPenRuns(bitmap::wBitmap8* coverage, const Matrix23& m, const CArray<Point>& points, int first, int count,
                   float rim, const uint8_t* profile, RadiusOf radiusOf, IRect& clip) {
  const IRect bounds = clip;
  clip = IRect::empty();
  if (!coverage) return;
  if (first < 0) first = 0;
  const int end = count < 0 || count > points.GetSize() - first ? points.GetSize() : first + count;
  const float left = static_cast<float>(bounds.left), right = static_cast<float>(bounds.right);
  const float top = static_cast<float>(bounds.top), bottom = static_cast<float>(bounds.bottom);

  bool runEnded = true;
  PointF previous{0.0f, 0.0f};
  float previousRadius = 0.0f;
  if (first >= 1 && first <= points.GetSize()) {
    runEnded = points[first - 1].flag != 0;
    if (!runEnded) {
      previous = m.map(points[first - 1].x, points[first - 1].y);
      previousRadius = radiusOf(points[first - 1]);
    }
  }
  for (int i = first; i < end; ++i) {
    const PointF p = m.map(points[i].x, points[i].y);
    const float r = radiusOf(points[i]);
    const float reach = r + rim;
    IRect drawn;
    if (runEnded) {
      if (left <= p.x + reach && p.x - reach < right && top <= p.y + reach && p.y - reach < bottom) {
        coverage->DrawCircle1(drawn, p.x, p.y, r, rim, profile);
        clip.unite(drawn);
      }
    } else if (p == previous && r == previousRadius) {
      continue;
    } else {
      const float minX = p.x < previous.x ? p.x : previous.x, maxX = p.x < previous.x ? previous.x : p.x;
      const float minY = p.y < previous.y ? p.y : previous.y, maxY = p.y < previous.y ? previous.y : p.y;
      if (left <= maxX + reach && minX - reach < right && top <= maxY + reach && minY - reach < bottom) {
        coverage->DrawLine(drawn, previous.x, previous.y, previousRadius, p.x, p.y, r, rim, profile);
        clip.unite(drawn);
      }
    }
    previous = p;
    previousRadius = r;
    runEnded = points[i].flag != 0;
  }
}

}  // namespace stroke
}  // namespace quillora
