#include "platform/stroke/pens/airbrush/StrokeDrawAirbrush.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/document/PenRecordReaders.h"
#include "platform/stroke/engine/PenTicks.h"
#include "platform/stroke/engine/StrokeWorker.h"

namespace quillora {
namespace stroke {
namespace {

constexpr double kLn2 = 0.6931471805599453;

// The powers below are written out with +, -, *, / only: the library's pow differs by a
// unit in the last place between the C libraries of the builds, and an opacity truncated
// to a byte would then differ too.

// ln(m) for m in [sqrt(0.5), sqrt(2)): 2 atanh(s) with s = (m - 1) / (m + 1), |s| < 0.18.
double lnNearOne(double m) {
  const double s = (m - 1.0) / (m + 1.0);
  const double s2 = s * s;
  double term = s;
  double sum = 0.0;
  for (int k = 1; k < 40; k += 2) {
    sum += term / k;
    term *= s2;
  }
  return 2.0 * sum;
}

// ln(x) for a finite x > 0.
double lnOf(double x) {
  int exponent = 0;
  double m = std::frexp(x, &exponent);  // exact: x = m * 2^exponent, m in [0.5, 1)
  if (m < 0.7071067811865476) {
    m *= 2.0;
    exponent -= 1;
  }
  return lnNearOne(m) + exponent * kLn2;
}

// e^y for y <= 709; 0 below -745.
double expOf(double y) {
  if (y < -745.0) return 0.0;
  if (y > 709.0) return std::numeric_limits<double>::infinity();
  const double k = std::floor(y / kLn2 + 0.5);
  const double r = y - k * kLn2;  // |r| <= ln 2 / 2
  double term = 1.0;
  double sum = 1.0;
  for (int n = 1; n < 22; ++n) {
    term *= r / n;
    sum += term;
  }
  return std::ldexp(sum, static_cast<int>(k));
}

// base ^ t for base in [0, 1] and t >= 0 (0 ^ 0 = 1); NaN for NaN.
double unitPower(double base, double t) {
  if (std::isnan(base) || std::isnan(t)) return std::numeric_limits<double>::quiet_NaN();
  if (t == 0.0 || base == 1.0) return 1.0;
  if (base <= 0.0) return t > 0.0 ? 0.0 : std::numeric_limits<double>::infinity();
  return expOf(t * lnOf(base));
}

// A computed opacity as a byte: above 255 is 255; NaN and negatives are 0.
int opacityByte(double v) {
  if (v > 255.0) return 255;
  if (!(v >= 0.0)) return 0;
  return static_cast<int>(v);
}

float distance(float x0, float y0, float x1, float y1) {
  const float dx = x1 - x0, dy = y1 - y0;
  return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

float StrokeDrawAirbrush::depositBaseOf(int32_t flow) {
  const int32_t f = std::min<int32_t>(std::max<int32_t>(flow, 0), 255);
  return static_cast<float>(unitPower(1.0 - f / 255.0, 0.1));
}

uint8_t StrokeDrawAirbrush::opacityOf(float depositBase, float width, float dist, float speed, float size) {
  const float t = dist / speed;  // ms the tip needed for dist at the smoothed speed
  int opacity = opacityByte((1.0 - unitPower(depositBase, t)) / width * 255.0);
  if (size <= 0.0f) opacity = opacityByte(-static_cast<double>(size) * opacity);
  return static_cast<uint8_t>(opacity);
}

StrokeDrawAirbrush::StrokeDrawAirbrush(StrokeWorker* worker, int32_t width, int32_t height, int16_t releaseDelay,
                                       Ptr<LineInfo> lineInfo, const Matrix23& pageToView)
    : PenStroke(worker, width, height, releaseDelay, std::move(lineInfo), kCategory) {
  const FogLineInfo* style = LineInfo::withFlow(this->lineInfo(), kCategory);
  width_ = style ? style->width() : 0.0f;
  colour_ = style ? style->colour() : 0;
  flow_ = style ? std::min<int32_t>(std::max<int32_t>(style->flow(), 0), 255) : 0;
  depositBase_ = depositBaseOf(flow_);
  setDrawable(new Drawable(colour_, width_, PenDrawable::kColourEdge, getCalcBitmap(worker, width, height),
                           pageToView));
}

IRect StrokeDrawAirbrush::addInput(ContactPoints& contact, const InputPt& input, float, float) {
  const float x = input.x, y = input.y;
  auto it = sprays_.find(input.id);
  float dist = 0.0f;
  if (it == sprays_.end() || input.isFirst()) {
    it = sprays_.insert_or_assign(input.id, Spray{x, y, input.tick, 0.0f, x, y, 0.0f}).first;
  } else {
    Spray& s = it->second;
    // The tip resting: nothing new to spray with.
    if (!input.isLast() && x == s.lastX && y == s.lastY) return IRect::empty();
    if (input.tick == s.lastTick) {
      s.speed = (s.lastSpeed + s.speed) * 0.5f;
      dist = distance(s.dabX, s.dabY, x, y);
      s.dabX = x;
      s.dabY = y;
    } else {
      const float d = distance(s.lastX, s.lastY, x, y);
      s.lastSpeed = d / static_cast<float>(tickSpan(input.tick, s.lastTick));
      s.speed = (s.lastSpeed + s.speed) * 0.5f;
      dist = s.dabX == s.lastX && s.dabY == s.lastY ? d : distance(s.dabX, s.dabY, x, y);
      s.lastX = s.dabX = x;
      s.lastY = s.dabY = y;
      s.lastTick = input.tick;
    }
  }
  // No speed yet (the touch's first sample, or a tap): no paint.
  if (it->second.speed == 0.0f) return IRect::empty();
  const uint8_t opacity = opacityOf(depositBase_, width_, dist, it->second.speed, input.size);
  const PointF page = mapping().map(x, y);
  const int index = contact.points.Add(Point{input.isLast() ? 1 : 0, page.x, page.y, opacity});
  IRect box = IRect::unbounded();
  penDrawable()->renderPoints(contact.points, index, -1, box);
  return box;
}

void StrokeDrawAirbrush::renderPoints(const CArray<Point>& points, int first, int count, IRect& clip) {
  wCalcBitmap8* coverage = penDrawable()->coverage();
  const IRect area = clip;
  clip = IRect::empty();
  if (!coverage) return;
  // Only pixels this stroke's dabs were recorded in: the next stroke's Clear must reach
  // everything written here.
  const IRect& touched = coverage->touchedBox();
  const int left = std::max({area.left, touched.left, 0}), top = std::max({area.top, touched.top, 0});
  const int right = std::min({area.right, touched.right, coverage->width()});
  const int bottom = std::min({area.bottom, touched.bottom, coverage->height()});
  if (left >= right || top >= bottom) return;
  Ptr<bitmap::wBitmap8> apart = bitmap::wBitmap8::create(right - left, bottom - top);
  if (!apart) return;
  apart->FillRect(0, 0, right - left, bottom - top, 0);
  IRect drawn(left, top, right, bottom);
  penDrawable()->renderDabs(apart.get(), left, top, points, first, count, drawn);
  const IRect box(std::max(drawn.left, left), std::max(drawn.top, top), std::min(drawn.right, right),
                  std::min(drawn.bottom, bottom));
  if (box.left >= box.right || box.top >= box.bottom) return;
  // One more layer of paint over what the other contacts laid.
  for (int row = box.top; row < box.bottom; ++row) {
    const uint8_t* from = apart->row(row - top) + (box.left - left);
    uint8_t* to = coverage->row(row) + box.left;
    for (int i = 0; i < box.right - box.left; ++i) {
      to[i] = static_cast<uint8_t>(255 - (255 - from[i]) * (255 - to[i]) / 255);
    }
  }
  clip = box;
}

float StrokeDrawAirbrush::cancelMargin() { return penDrawable()->radius() + penDrawable()->edgeWidth(); }

Ptr<PenObject<StrokeDrawAirbrush::Point>> StrokeDrawAirbrush::newObject() {
  return new MyObject(0, width_, colour_, 0);
}

}  // namespace stroke
}  // namespace quillora
