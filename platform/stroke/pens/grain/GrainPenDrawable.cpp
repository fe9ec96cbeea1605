#include "platform/stroke/pens/grain/GrainPenDrawable.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/PointF.h"

namespace quillora {
namespace stroke {
namespace {

// Where a range starts: the point before it, unless that point ends a run.
struct Previous {
  bool runEnded = true;
  PointF at{0.0f, 0.0f};
  float radius = 0.0f;
  uint8_t opacity = 0;
};

// The point before first, as mapped onto the view with its radius; none (a run ended)
// when first is the first point.
Previous previousOf(const CArray<GrainPenDrawable::Point>& points, int first, const Matrix23& m, float scale) {
  Previous prev;
  if (first >= 1 && first <= points.GetSize()) {
    const GrainPenDrawable::Point& p = points[first - 1];
    prev.runEnded = p.flag != 0;
    prev.at = m.map(p.x, p.y);
    prev.radius = scale * p.width * 0.5f;
    prev.opacity = p.opacity;
  }
  return prev;
}

int rangeEnd(const CArray<GrainPenDrawable::Point>& points, int first, int count) {
  return count < 0 || count > points.GetSize() - first ? points.GetSize() : first + count;
}

// Whether a shape around the centres a and b, reaching margin beyond them, can touch clip.
bool meetsClip(const PointF& a, const PointF& b, float margin, const IRect& clip) {
  return std::min(a.x, b.x) - margin < static_cast<float>(clip.right) &&
         std::max(a.x, b.x) + margin >= static_cast<float>(clip.left) &&
         std::min(a.y, b.y) - margin < static_cast<float>(clip.bottom) &&
         std::max(a.y, b.y) + margin >= static_cast<float>(clip.top);
}

}  // namespace

GrainPenDrawable::GrainPenDrawable(uint32_t colour, float edgeWidth, Ptr<wCalcBitmap8> coverage,
                                   const Matrix23& pageToView, float softDivisor, GrainTexture& texture)
    : PenDrawable(colour, edgeWidth, std::move(coverage), pageToView), softDivisor_(softDivisor), texture_(texture) {}

void GrainPenDrawable::renderPoints(const CArray<Point>& points, int first, int count, IRect& clip) {
  const IRect bounds = clip;
  clip = IRect::empty();
  wCalcBitmap8* target = coverage();
  if (!target) return;
  first = std::max(first, 0);
  const int end = rangeEnd(points, first, count);
  const Matrix23& m = mapping();
  const float edge = edgeWidth();

  Previous prev = previousOf(points, first, m, scale());
  std::array<uint8_t, 1024> ramp;
  int rampOpacity = -1;  // the opacity ramp currently holds
  const auto profileOf = [&](uint8_t opacity) -> const uint8_t* {
    if (opacity == 255) return nullptr;
    if (rampOpacity != opacity) {
      for (int n = 0; n < 1024; ++n) ramp[static_cast<size_t>(n)] = static_cast<uint8_t>(n * opacity / 1023);
      rampOpacity = opacity;
    }
    return ramp.data();
  };

  for (int i = first; i < end; ++i) {
    const Point& point = points[i];
    const PointF p = m.map(point.x, point.y);
    const float r = scale() * point.width * 0.5f;
    const uint8_t o = point.opacity;
    IRect drawn;
    if (prev.runEnded) {
      if (meetsClip(p, p, r + edge, bounds)) {
        const float q = r / softDivisor_;
        target->DrawCircle1(drawn, p.x, p.y, q, edge + q, profileOf(o));
        clip.unite(drawn);
      }
    } else if (p == prev.at && r == prev.radius && o == prev.opacity) {
      // Adds nothing, but a run it ends still ends here.
      prev.runEnded = point.flag != 0;
      continue;
    } else if (meetsClip(p, prev.at, std::max(r, prev.radius) + edge, bounds)) {
      const float q = std::max(r, prev.radius) / softDivisor_;
      // A line that grows fast (a crayon under a sudden press) would ask for a negative
      // solid radius at its thin end: that end is then soft all through.
      const float from = std::max(prev.radius - q, 0.0f);
      const float to = o == 255 ? std::max(r - q, 0.0f) : from;
      target->DrawLine(drawn, prev.at.x, prev.at.y, from, p.x, p.y, to, edge + q, profileOf(o));
      clip.unite(drawn);
    }
    prev.runEnded = point.flag != 0;
    prev.at = p;
    prev.radius = r;
    prev.opacity = o;
  }
}

void GrainPenDrawable::renderPlain(const CArray<Point>& points, int first, int count, IRect& clip) {
  const IRect bounds = clip;
  clip = IRect::empty();
  wCalcBitmap8* target = coverage();
  if (!target) return;
  first = std::max(first, 0);
  const int end = rangeEnd(points, first, count);
  const Matrix23& m = mapping();
  const float edge = edgeWidth();

  Previous prev = previousOf(points, first, m, scale());
  for (int i = first; i < end; ++i) {
    const Point& point = points[i];
    const PointF p = m.map(point.x, point.y);
    const float r = scale() * point.width * 0.5f;
    IRect drawn;
    if (prev.runEnded) {
      if (meetsClip(p, p, r + edge, bounds)) {
        target->DrawCircle1(drawn, p.x, p.y, r, edge, nullptr);
        clip.unite(drawn);
      }
    } else if (p == prev.at && r == prev.radius) {
      prev.runEnded = point.flag != 0;
      continue;
    } else if (meetsClip(p, prev.at, std::max(r, prev.radius) + edge, bounds)) {
      target->DrawLine(drawn, prev.at.x, prev.at.y, prev.radius, p.x, p.y, r, edge, nullptr);
      clip.unite(drawn);
    }
    prev.runEnded = point.flag != 0;
    prev.at = p;
    prev.radius = r;
  }
}

}  // namespace stroke
}  // namespace quillora
