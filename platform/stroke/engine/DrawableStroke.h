// Base of every pen's live renderer: the page-to-view mapping and the coverage bitmap the
// pen draws into, cleared when the renderer is built so that each stroke starts from an
// empty mask although the bitmap is shared through the worker's cache.
//
// A pen's Drawable derives from it and adds its colour and width state; it implements
// eraseFootprint (usually through eraseFootprintWith with its own scale and rim width) and
// Draw, which composites coverage onto a view bitmap. The owning stroke calls both under
// its render mutex.
#pragma once

#include "classlib/CArray.h"
#include "platform/IRect.h"
#include "platform/JObject.h"
#include "platform/Matrix23.h"
#include "platform/bitmap/wSingleBufferBitmap.h"
#include "platform/document/QuilloraPoint.h"
#include "platform/stroke/engine/wCalcBitmap8.h"

namespace quillora {
namespace stroke {

class DrawableStroke : public JObject {
 public:
  // The view pixels per page unit of a page-to-view mapping: sqrt(|determinant|).
  static float scaleOf(const Matrix23& pageToView);

  // Clears from the coverage the parts of path (page coordinates) whose shapes meet clip
  // (coverage pixels).
  virtual void eraseFootprint(const CArray<document::QuilloraWidthPoint>& path, const IRect& clip) = 0;
  // Composites area of the coverage onto target at (area.left + dx, area.top + dy).
  virtual void Draw(bitmap::wSingleBufferBitmap* target, const IRect& area, int dx, int dy) = 0;

  const Matrix23& mapping() const { return mapping_; }
  wCalcBitmap8* coverage() const { return coverage_.get(); }

 protected:
  // Copies pageToView and clears coverage (which may be null: nothing is drawn then).
  DrawableStroke(Ptr<wCalcBitmap8> coverage, const Matrix23& pageToView);

  // The eraser's footprint routine on the coverage with this mapping.
  void eraseFootprintWith(const CArray<document::QuilloraWidthPoint>& path, const IRect& clip, float scale,
                          float edgeWidth);

 private:
  Matrix23 mapping_;              // page coordinates to coverage pixels
  Ptr<wCalcBitmap8> coverage_;    // counted; the worker's shared coverage bitmap
};

}  // namespace stroke
}  // namespace quillora
