/*
 * Runs the live marker stroke. The constructor takes width and colour from the line style and sets
 * up the renderer. Each input is then stored with that width and drawn at once into the coverage
 * through the static renderPoints, and the box drawn goes back to the caller. A finished stroke
 * becomes a MyObject of the same colour.
 */
#include "platform/stroke/pens/marker/StrokeDrawMarkerPen.h"

#include <algorithm>
#include <utility>

#include "platform/document/PenRecordReaders.h"
#include "platform/stroke/engine/StrokeWorker.h"

namespace quillora {
namespace stroke {

StrokeDrawMarkerPen::StrokeDrawMarkerPen(StrokeWorker* worker, int32_t width, int32_t height, int16_t releaseDelay,
                                         Ptr<LineInfo> lineInfo, const Matrix23& pageToView)
    : PenStroke(worker, width, height, releaseDelay, std::move(lineInfo), kCategory) {
  // The parameter has been moved into the base by now, so the style is read through the base's
  // accessor.
  const SolidLineInfo* style = LineInfo::withColour(this->lineInfo(), kCategory);
  width_ = style ? style->width() : 0.0f;
  colour_ = style ? style->colour() : 0;
  setDrawable(new Drawable(colour_, PenDrawable::kColourEdge, getCalcBitmap(worker, width, height), pageToView));
}

IRect StrokeDrawMarkerPen::addInput(ContactPoints& contact, const InputPt& input, float x, float y) {
  const document::QuilloraWidthPoint point{input.isLast() ? 1 : 0, x, y, width_};
  CArray<document::QuilloraWidthPoint>& points = contact.points;
  if (!points.IsEmpty()) {
    const document::QuilloraWidthPoint& last = points[points.GetUpperBound()];
    // A lift where the pen already rests differs in flag, so it is still stored and ends the run.
    if (last.flag == point.flag && last.x == point.x && last.y == point.y && last.width == point.width) {
      return IRect::empty();
    }
  }
  const int index = points.Add(point);
  // From the previous point: the box drawn, and so the dirty box and the eraser's
  // re-application, covers the whole new piece.
  IRect box = IRect::unbounded();
  // Starting at index - 1 also redraws the piece leading to that point; max keeps a contact's
  // first point at 0.
  renderPoints(-1, std::max(index - 1, 0), penDrawable(), points, box);
  return box;
}

void StrokeDrawMarkerPen::renderPoints(const CArray<document::QuilloraWidthPoint>& points, int first, int count,
                                       IRect& clip) {
  // Both arguments are integers, so swapping them would compile unnoticed.
  renderPoints(count, first, penDrawable(), points, clip);
}

float StrokeDrawMarkerPen::cancelMargin() {
  // Half the width in view pixels plus the rim: width 3 at scale 2 with rim 1 gives 4.
  return penDrawable()->scale() * width_ * 0.5f + penDrawable()->edgeWidth();
}

Ptr<PenObject<document::QuilloraWidthPoint>> StrokeDrawMarkerPen::newObject() { return new MyObject(0, colour_, 0); }

}  // namespace stroke
}  // namespace quillora
