// The eraser tool. For now its footprint routine (bitmap::EraserFootprint) for the
// stroke engine's point lists.
#pragma once

#include "classlib/CArray.h"
#include "platform/IRect.h"
#include "platform/Matrix23.h"
#include "platform/bitmap/wBitmap8.h"
#include "platform/document/QuilloraPoint.h"

namespace quillora {
namespace stroke {

class StrokeEraser {
 public:
  // Clears path from target. path is in page coordinates, each point with its own eraser
  // width and a flag that ends its run; pageToView maps it to target pixels and scale is
  // the view's pixels per page unit, so a point clears a disc of radius
  // width * scale * 0.5 with a soft rim of width edge. The first point of each run clears
  // a disc, the others the band from the previous point. Shapes that miss clip (in target
  // pixels; an unbounded box clears everywhere) are skipped; the others are erased whole.
  // target is any bitmap of the family: a coverage mask, or the 32-bit scratch in which
  // a picture is drawn. Nothing without a target.
  static void eraseFootprint(const Matrix23& pageToView, const CArray<document::QuilloraWidthPoint>& path, float scale,
                             float edge, bitmap::wBitmap* target, const IRect& clip);
};

}  // namespace stroke
}  // namespace quillora
