// The pixel half of erasing a stored pen object, for any point type: the cut of a point
// list against a coverage bitmap in which the eraser has cleared its path (points whose
// discs and segments lie wholly in cleared pixels go, runs end and restart around them),
// and the painting of a point list as thick discs and segments. PenObject::erase runs the
// cut on the object's points (against the eraser's footprint) and on its erase path
// (against the painted stroke, to keep only the eraser points that erase something).
//
// All tests happen in view pixels: points are mapped with pageToView and radiusOf gives
// each point's radius in view pixels. A shape that reaches outside the bitmap is never
// empty, so what lies outside the view is always kept.
#pragma once

#include <cstdint>
#include <vector>

#include "classlib/CArray.h"
#include "platform/IRect.h"
#include "platform/Matrix23.h"
#include "platform/PointF.h"
#include "platform/bitmap/wBitmap8.h"

namespace quillora {
namespace stroke {

enum class PenCut {
  // The object's points against the eraser's footprint: a segment that is not wholly
  // erased but leaves from an erased point inside a run restarts the run at a copy of
  // that point, so that the segment is still drawn.
  kPoints,
  // An erase path against the painted stroke: each test also clears the pixels it looked
  // at, so that stroke pixels belong to the first eraser shape that covers them, and
  // nothing is inserted.
  kErasePath,
};

// Cuts points (flag non-zero ends a run) in place. tags, when given, runs beside points
// (an entry per point) and follows every removal and insertion. True when points changed
// (a point removed or inserted, or a run ended early).
template <class Point, class RadiusOf>
bool cutPenPoints(CArray<Point>& points, const Matrix23& pageToView, RadiusOf radiusOf, bitmap::wBitmap8& work,
                  PenCut mode, std::vector<bool>* tags = nullptr) {
  const bool claim = mode == PenCut::kErasePath;
  const auto circleEmpty = [&](const PointF& p, float r) {
    return claim ? work.checkEmptyCircleAndErase(p.x, p.y, r) : work.checkEmptyCircle(p.x, p.y, r);
  };
  const auto lineEmpty = [&](const PointF& a, const PointF& b, float r) {
    return claim ? work.checkEmptyLineAndErase(a.x, a.y, b.x, b.y, r) : work.checkEmptyLine(a.x, a.y, b.x, b.y, r);
  };
  const auto removeAt = [&](int index) {
    points.RemoveAt(index);
    if (tags) tags->erase(tags->begin() + index);
  };

  bool changed = false;
  // S: this point starts a run; S1, E1: the previous point started a run, its disc was empty.
  bool startsRun = true;
  bool previousStarted = false;
  bool previousEmpty = false;
  PointF previous{0.0f, 0.0f};
  float previousRadius = 0.0f;
  for (int j = 0; j < points.GetSize(); ++j) {
    const PointF p = pageToView.map(points[j].x, points[j].y);
    const float r = radiusOf(points[j]);
    const bool endsRun = points[j].flag != 0;
    bool empty;
    if (startsRun) {
      empty = circleEmpty(p, r);
    } else if (p == previous && r == previousRadius) {
      // A repeat of the previous point takes its place.
      removeAt(j - 1);
      --j;
      startsRun = previousStarted;
      empty = previousEmpty;
      changed = true;
    } else {
      const bool segmentEmpty = lineEmpty(previous, p, r);
      empty = circleEmpty(p, r);
      if (segmentEmpty) {
        if (previousEmpty && previousStarted) {
          removeAt(j - 1);
          --j;
        } else {
          points[j - 1].flag = 1;
        }
        startsRun = true;
        changed = true;
      } else if (!claim && previousEmpty && !previousStarted) {
        const Point restart = points[j - 1];
        points.InsertAt(j, restart);
        if (tags) tags->insert(tags->begin() + j, (*tags)[static_cast<size_t>(j - 1)]);
        points[j - 1].flag = 1;
        ++j;
        changed = true;
      }
    }
    if (startsRun && empty && (endsRun || j == points.GetSize() - 1)) {
      removeAt(j);
      --j;
      changed = true;
    }
    previous = p;
    previousRadius = r;
    previousStarted = startsRun;
    previousEmpty = empty;
    startsRun = endsRun;
  }
  return changed;
}

// Paints points into work as a pen draws them, with rim width 0: a disc at each run start,
// a segment from the previous point otherwise; a point equal to the previous one in place
// and radius is skipped, its flag included.
template <class Point, class RadiusOf>
void paintPenPoints(const CArray<Point>& points, const Matrix23& pageToView, RadiusOf radiusOf,
                    bitmap::wBitmap8& work) {
  bool runStart = true;
  PointF previous{0.0f, 0.0f};
  float previousRadius = 0.0f;
  for (const Point& point : points) {
    const PointF p = pageToView.map(point.x, point.y);
    const float r = radiusOf(point);
    IRect dirty;
    if (runStart) {
      work.DrawCircle1(dirty, p.x, p.y, r, 0.0f, nullptr);
    } else if (p != previous || r != previousRadius) {
      work.DrawLine(dirty, previous.x, previous.y, previousRadius, p.x, p.y, r, 0.0f, nullptr);
    } else {
      continue;
    }
    previous = p;
    previousRadius = r;
    runStart = point.flag != 0;
  }
}

}  // namespace stroke
}  // namespace quillora
