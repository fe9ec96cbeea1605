/*
 * Turns a contact's inputs into width-carrying points and draws them through one two-colour
 * drawable. Each input may also widen recent points, so drawing restarts at an earlier point and
 * the returned box covers that redraw. The points live in the contact, their ticks in tapers_, and
 * the two arrays must stay index for index in step.
 */
#include "platform/stroke/pens/outline/StrokeDrawOutlinePen.h"

#include <algorithm>
#include <utility>

#include "platform/document/PenRecordReaders.h"
#include "platform/stroke/engine/PenTicks.h"
#include "platform/stroke/engine/StrokeWorker.h"

namespace quillora {
namespace stroke {

// Width 4 gives a band of 2, width 0.6 the floor of 0.5.
float outlinePenHalfWidth(float w) {
  const float half = w / 2.0f;
  return half >= 0.5f ? half : 0.5f;
}

StrokeDrawOutlinePen::StrokeDrawOutlinePen(StrokeWorker* worker, int32_t width, int32_t height,
                                           int16_t releaseDelay, Ptr<LineInfo> lineInfo, const Matrix23& pageToView)
    : PenStroke(worker, width, height, releaseDelay, std::move(lineInfo), kCategory) {
  // The parameter was moved into the base, so the style is read back through the accessor.
  const TwoColorSolidLineInfo* style = LineInfo::withSecondColour(this->lineInfo(), kCategory);
  width_ = style ? style->width() : 0.0f;
  colour_ = style ? style->colour() : 0;
  secondColour_ = style ? style->secondColour() : 0;
  bandWidth_ = outlinePenHalfWidth(width_);
  setDrawable(new Drawable(colour_, secondColour_, bandWidth_, PenDrawable::kColourEdge,
                           getCalcBitmap(worker, width, height), pageToView));
}

IRect StrokeDrawOutlinePen::addInput(ContactPoints& contact, const InputPt& input, float x, float y) {
  CArray<Point>& points = contact.points;
  Taper& taper = tapers_[input.id];
  const int before = points.GetSize();
  // A cancel takes the points of the touch under way; their ticks go with them.
  if (taper.ticks.GetSize() > before) taper.ticks.SetSize(before);
  if (input.isFirst() || before == 0 || points[before - 1].flag != 0) {
    taper.runStartTick = input.tick;
    taper.rampEnd = 0;
  }
  float w = width_;
  if (taper.rampEnd == 0) {
    // Index 0 can't be stored here: a first point has a span of 0, so 0 can mean "not yet".
    if (tickSpan(input.tick, taper.runStartTick) >= kFullWidthTime) taper.rampEnd = before;
  } else {
    w = width_ / 3.0f;
  }
  // Widen the young points of the taper; draw again from the point before the first one
  // widened (from the previous point when none was).
  int start = before - 1;
  if (taper.rampEnd != 0) {
    for (int i = before - 1;; --i) {
      if (i < 0) {
        start = 0;
        break;
      }
      if (points[i].flag != 0) {
        start = i + 1;
        break;
      }
      // Points before a full-width one are older and already full, so the walk ends here.
      if (i < taper.rampEnd || points[i].width == width_) {
        start = i;
        break;
      }
      const int32_t age = tickSpan(input.tick, taper.ticks[i]);
      // Age 0 gives a third of the width, 15 ms two thirds, 30 ms all of it.
      points[i].width =
          age > kTaperTime ? width_ : static_cast<float>(2 * age + kTaperTime) * width_ / (3.0f * kTaperTime);
    }
  }
  const Point p{input.isLast() ? 1 : 0, x, y, w};
  if (before > 0) {
    const Point& last = points[before - 1];
    // A repeat adds neither point nor tick; a last input differs by its flag and still ends the
    // run.
    if (last.flag == p.flag && last.x == p.x && last.y == p.y && last.width == p.width) return IRect::empty();
  }
  points.Add(p);
  taper.ticks.Add(input.tick);
  IRect box = IRect::unbounded();
  penDrawable()->renderPoints(points, std::max(start, 0), -1, box);
  return box;
}

void StrokeDrawOutlinePen::renderPoints(const CArray<Point>& points, int first, int count, IRect& clip) {
  penDrawable()->renderPoints(points, first, count, clip);
}

float StrokeDrawOutlinePen::cancelMargin() {
  // Covers the widest point: for width 4 and scale 1, 2 + 2 plus the rim.
  return penDrawable()->scale() * (width_ * 0.5f + bandWidth_) + penDrawable()->edgeWidth();
}

Ptr<PenObject<StrokeDrawOutlinePen::Point>> StrokeDrawOutlinePen::newObject() {
  // The line width isn't passed, as each point carries its own.
  return new MyObject(0, colour_, secondColour_, bandWidth_, 0);
}

}  // namespace stroke
}  // namespace quillora
