/*
 * Keeps the mapping and the coverage bitmap together, so erasing goes through the mapping the
 * renderer was built with.
 */
#include "platform/stroke/engine/DrawableStroke.h"

#include <cmath>
#include <utility>

#include "platform/bitmap/EraserFootprint.h"

namespace quillora {
namespace stroke {

// A zoom of 2 has determinant 4 and gives 2; fabs keeps a mirrored mapping's negative determinant
// from giving NaN.
float DrawableStroke::scaleOf(const Matrix23& pageToView) { return std::sqrt(std::fabs(pageToView.determinant())); }

DrawableStroke::DrawableStroke(Ptr<wCalcBitmap8> coverage, const Matrix23& pageToView)
    : mapping_(pageToView), coverage_(std::move(coverage)) {
  if (coverage_) coverage_->Clear();
}

void DrawableStroke::eraseFootprintWith(const CArray<document::QuilloraWidthPoint>& path, const IRect& clip,
                                        float scale, float edgeWidth) {
  bitmap::eraseFootprint(mapping_, path, scale, edgeWidth, coverage_.get(), clip);
}

}  // namespace stroke
}  // namespace quillora
