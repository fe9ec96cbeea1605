/*
 * Turns the pen's input into ink: the constructor takes width and colour from the line style and
 * builds the renderer, each input point is then drawn into its coverage, and newObject hands the
 * same width and colour to the stored stroke.
 */
#include "platform/stroke/pens/normal/StrokeDrawNormal.h"

#include <utility>

#include "platform/document/PenRecordReaders.h"
#include "platform/stroke/engine/StrokeWorker.h"

namespace quillora {
namespace stroke {

StrokeDrawNormal::StrokeDrawNormal(StrokeWorker* worker, int32_t width, int32_t height, int16_t releaseDelay,
                                   Ptr<LineInfo> lineInfo, const Matrix23& pageToView)
    : PenStroke(worker, width, height, releaseDelay, std::move(lineInfo), kCategory) {
  const SolidLineInfo* style = LineInfo::withColour(this->lineInfo(), kCategory);
  // A null style gives width 0 and colour 0 instead of being dereferenced.
  width_ = style ? style->width() : 0.0f;
  colour_ = style ? style->colour() : 0;
  setDrawable(new Drawable(colour_, width_, PenDrawable::kColourEdge, getCalcBitmap(worker, width, height),
                           pageToView));
}

IRect StrokeDrawNormal::addInput(ContactPoints& contact, const InputPt& input, float x, float y) {
  const int index = contact.points.Add(document::QuilloraPoint{input.isLast() ? 1 : 0, x, y});
  IRect box = IRect::unbounded();
  // Count -1 runs to the last point, so a fourth point (index 3) draws just its own piece; the
  // unbounded box skips nothing and returns as the area drawn.
  renderPoints(index, -1, penDrawable(), contact.points, box);
  return box;
}

void StrokeDrawNormal::renderPoints(const CArray<document::QuilloraPoint>& points, int first, int count, IRect& clip) {
  renderPoints(first, count, penDrawable(), points, clip);
}

float StrokeDrawNormal::cancelMargin() { return penDrawable()->radius() + penDrawable()->edgeWidth(); }

Ptr<PenObject<document::QuilloraPoint>> StrokeDrawNormal::newObject() { return new MyObject(0, width_, colour_, 0); }

}  // namespace stroke
}  // namespace quillora
