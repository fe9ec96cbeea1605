#include "platform/stroke/pens/watercolor/StrokeDrawWatercolorBrush.h"

#include <algorithm>
#include <utility>

#include "platform/document/PenRecordReaders.h"
#include "platform/stroke/engine/PenTicks.h"
#include "platform/stroke/engine/StrokeWorker.h"

namespace quillora {
namespace stroke {
namespace {

// The growth constants as single-precision values, used in double arithmetic.
constexpr double kGrowthPace = static_cast<double>(277.77777f);  // ms per line width: 1000 / 3.6
constexpr double kBirth = static_cast<double>(0.1f);             // a new point's share of the width
constexpr double kCapPace = static_cast<double>(312.5f);
constexpr double kCapStart = static_cast<double>(0.2f);

}  // namespace

float StrokeDrawWatercolorBrush::sizeFactor(float size) {
  if (size > 0.0f) return size;
  const float f = -size;
  return f < 2.0f ? f : 2.0f;
}

float StrokeDrawWatercolorBrush::grownWidth(float width, int32_t age, int32_t laidAt, float lineWidth, float f) {
  double g = age < kGrowthTime ? (age / kGrowthPace + kBirth) * lineWidth * f : width;
  if (laidAt < kGrowthTime) g = std::min(g, (laidAt / kCapPace + kCapStart) * lineWidth);
  return static_cast<float>(g);
}

StrokeDrawWatercolorBrush::StrokeDrawWatercolorBrush(StrokeWorker* worker, int32_t width, int32_t height,
                                                     int16_t releaseDelay, Ptr<LineInfo> lineInfo,
                                                     const Matrix23& pageToView)
    : PenStroke(worker, width, height, releaseDelay, std::move(lineInfo), kCategory) {
  const SolidLineInfo* style = LineInfo::withColour(this->lineInfo(), kCategory);
  lineWidth_ = style ? style->width() : 0.0f;
  colour_ = style ? style->colour() : 0;
  setDrawable(new Drawable(colour_, PenDrawable::kColourEdge, getCalcBitmap(worker, width, height), pageToView));
}

IRect StrokeDrawWatercolorBrush::addInput(ContactPoints& contact, const InputPt& input, float x, float y) {
  CArray<Point>& points = contact.points;
  Growth& growth = growths_[input.id];
  const int before = points.GetSize();
  // A cancel takes the points of the touch under way; their ticks go with them.
  if (growth.ticks.GetSize() > before) growth.ticks.SetSize(before);
  if (input.isFirst() || before == 0 || points[before - 1].flag != 0) growth.runStartTick = input.tick;
  const float f = sizeFactor(input.size);
  // Grow the young points of the touch, newest first, until one does not grow; draw
  // again from the point before the oldest one grown.
  int start = -1;
  for (int i = before - 1; i >= 0; --i) {
    if (points[i].flag != 0) {
      start = i + 1;
      break;
    }
    const uint16_t laid = growth.ticks[i];
    const float g = grownWidth(points[i].width, tickSpan(input.tick, laid), tickSpan(laid, growth.runStartTick),
                               lineWidth_, f);
    if (g <= points[i].width) {
      start = i;
      break;
    }
    points[i].width = g;
    start = i - 1;
  }
  const Point p{input.isLast() ? 1 : 0, x, y, 0.1f * lineWidth_ * f};
  if (before > 0) {
    const Point& last = points[before - 1];
    // A repeat adds nothing; widths grown here are drawn with a later point.
    if (last.flag == p.flag && last.x == p.x && last.y == p.y && last.width == p.width) return IRect::empty();
  }
  points.Add(p);
  growth.ticks.Add(input.tick);
  IRect box = IRect::unbounded();
  penDrawable()->renderPoints(points, std::max(start, 0), -1, box);
  return box;
}

void StrokeDrawWatercolorBrush::renderPoints(const CArray<Point>& points, int first, int count, IRect& clip) {
  penDrawable()->renderPoints(points, first, count, clip);
}

float StrokeDrawWatercolorBrush::cancelMargin() {
  float widest = 0.0f;
  for (const auto& entry : contacts()) {
    for (const Point& p : entry.second.points) widest = std::max(widest, p.width);
  }
  return penDrawable()->scale() * widest * 0.5f + penDrawable()->edgeWidth();
}

Ptr<PenObject<StrokeDrawWatercolorBrush::Point>> StrokeDrawWatercolorBrush::newObject() {
  return new MyObject(0, colour_, 0);
}

}  // namespace stroke
}  // namespace quillora
