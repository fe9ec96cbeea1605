/*
 * Hands the eraser tool's path to the shared footprint routine in bitmap, the same one the pens'
 * live renderers use on their coverage.
 */
#include "platform/stroke/StrokeEraser.h"

#include "platform/bitmap/EraserFootprint.h"

namespace quillora {
namespace stroke {

void StrokeEraser::eraseFootprint(const Matrix23& pageToView, const CArray<document::QuilloraWidthPoint>& path,
                                  float scale, float edge, bitmap::wBitmap* target, const IRect& clip) {
  bitmap::eraseFootprint(pageToView, path, scale, edge, target, clip);
}

}  // namespace stroke
}  // namespace quillora
