// The work shared by the fuzz targets of objects read from records: drawing, selecting,
// transforming and erasing an object stay within their bitmaps whatever floats its record
// holds, and every object the work gives writes a record that reads back. Fuzz code only.
#pragma once

#include <cstdlib>

#include "platform/bitmap/DrawBitmapCache.h"
#include "platform/bitmap/wBitmap16.h"
#include "platform/bitmap/wBitmap32.h"
#include "platform/bitmap/wBitmap8.h"
#include "platform/document/QuilloraObject.h"

namespace quillora {
namespace document {
namespace fuzzsupport {

inline void check(bool condition) {
  if (!condition) std::abort();
}

// Where the work touches the object: it selects at (x, y) and within the triangle (xs, ys),
// and an eraser goes from (x, y) to (toX, toY).
struct Reach {
  float x, y, toX, toY;
  float xs[3], ys[3];
};

// A few units about the point (x, y): the reach of a stroke at its first point.
inline Reach around(float x, float y) { return Reach{x, y, x + 3, y + 2, {x - 5, x + 5, x}, {y - 5, y - 5, y + 5}}; }

// Across box: from corner to corner, the triangle its lower left half.
inline Reach across(const RectF& box) {
  return Reach{
      box.left, box.top, box.right, box.bottom, {box.left, box.right, box.left}, {box.top, box.bottom, box.bottom}};
}

// What the work gave, for the caller's own checks: a clone transformed with its
// selection, and the object erased under each of two views.
struct Worked {
  Ptr<QuilloraObject> transformed;
  Ptr<QuilloraObject> erased[2];
};

// Draws, selects, transforms and erases object in small bitmaps: nothing reaches beyond
// them, erasing gives the object, nothing or a new object, and every new object reads back
// (reread(record) is true).
template <class Reread>
Worked exerciseObject(QuilloraObject& object, const Reach& reach, Reread reread) {
  Worked worked;
  bitmap::DrawBitmapCache cache;
  Ptr<bitmap::wBitmap32> colour = bitmap::wBitmap32::create(24, 20);
  colour->Clear();
  const Matrix23 views[] = {Matrix23(), Matrix23(0.5f, 0.25f, -0.25f, 0.5f, 3.0f, 4.0f)};
  for (const Matrix23& view : views) {
    IRect area(0, 0, 24, 20);
    object.Draw(colour.get(), -1, view, area, &cache);
    check(area.isEmpty() || (area.left >= 0 && area.top >= 0 && area.right <= 24 && area.bottom <= 20));
  }
  object.selectAt(reach.x, reach.y, 2.0f, 3);
  object.deselect(-1);
  object.selectInPolygon(reach.xs, reach.ys, 3, 3);
  Ptr<bitmap::wBitmap16> layer = bitmap::wBitmap16::create(24, 20);
  layer->Clear();
  IRect greyArea(0, 0, 24, 20);
  object.Draw(layer.get(), 3, views[1], greyArea, &cache);
  const Matrix23 turn(0.0f, 1.0f, -1.0f, 0.0f, 10.0f, 0.0f);
  Ptr<QuilloraObject> moved = object.clone();
  worked.transformed = moved->transform(3, &turn);
  if (worked.transformed) check(reread(worked.transformed->toBin()));

  CArray<QuilloraWidthPoint> path;
  path.Add(QuilloraWidthPoint{0, reach.x, reach.y, 4.0f});
  path.Add(QuilloraWidthPoint{1, reach.toX, reach.toY, 4.0f});
  Ptr<bitmap::wBitmap8> work = bitmap::wBitmap8::create(24, 20);
  for (int i = 0; i < 2; ++i) {
    Ptr<QuilloraObject> erased = object.erase(path, views[i], work.get());
    check(!erased || erased.get() == &object || erased->id() == 0);
    if (erased && erased.get() != &object) check(reread(erased->toBin()));
    worked.erased[i] = erased;
  }
  return worked;
}

}  // namespace fuzzsupport
}  // namespace document
}  // namespace quillora
