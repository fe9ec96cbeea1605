// The airbrush's renderers: the rows of dabs into the coverage, the grey silhouette, and
// the composite with the coverage as the source alpha.
#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/PointF.h"
#include "platform/bitmap/wBitmap.h"
#include "platform/stroke/engine/CoverageInkMerger.h"
#include "platform/stroke/engine/PenRunRenderer.h"
#include "platform/stroke/pens/airbrush/StrokeDrawAirbrush.h"

namespace quillora {
namespace stroke {
namespace {

using Point = StrokeDrawAirbrush::Point;

// Dabs are never laid closer than this (coverage pixels): a width of 0 or nearly 0 would
// otherwise ask for endless dabs per segment.
constexpr float kMinDabSpacing = 0.25f;
// Up to this many dabs a segment's dab positions are computed exactly as the live pen
// does; beyond it (a segment of absurd length in a read record) in double precision.
constexpr double kExactDabs = 16777216.0;

// Each root fits a byte: the last index, 65535, gives 255, since 256 * 256 = 65536 lies just past
// the table.
struct DepositTable {
  DepositTable() {
    for (int i = 0; i < 65536; ++i) {
      // The floating-point root is only a first guess; the two loops settle it so that root * root
      // <= i < (root + 1) * (root + 1).
      int root = static_cast<int>(std::sqrt(static_cast<double>(i)));
      while (root * root > i) --root;
      while ((root + 1) * (root + 1) <= i) ++root;
      entries[i] = static_cast<uint8_t>(root);
    }
  }
  uint8_t entries[65536];
};

// Narrows [t0, t1] to the parameters at which start + t * delta lies within [lo, hi].
void narrowTo(double start, double delta, double lo, double hi, double& t0, double& t1) {
  if (delta == 0.0) {
    // With no movement on this axis the position is inside for every t or for none. Setting t1 to
    // -1 makes the interval empty, as t0 starts at 0 and only grows.
    if (start < lo || start > hi) t1 = -1.0;
    return;
  }
  double a = (lo - start) / delta, b = (hi - start) / delta;
  // A negative delta meets hi before lo. Start 10, delta -20 and the range 0 to 5 give a = 0.5 and
  // b = 0.25, swapped to [0.25, 0.5].
  if (a > b) std::swap(a, b);
  t0 = std::max(t0, a);
  t1 = std::min(t1, b);
}

}  // namespace

// The base is built first, so scale() is ready when radius_ is computed. radius_ is in coverage
// pixels, width_ stays in page units: a width of 8 at scale 1.5 gives a radius of 6.
StrokeDrawAirbrush::Drawable::Drawable(uint32_t colour, float width, float edgeWidth, Ptr<wCalcBitmap8> coverage,
                                       const Matrix23& pageToView)
    : PenDrawable(colour, edgeWidth, std::move(coverage), pageToView),
      radius_(scale() * width * 0.5f),
      width_(width) {}

// C++ makes the first initialisation of a local static thread-safe, so renderers on several
// threads may call this at once.
const uint8_t* StrokeDrawAirbrush::Drawable::depositTable() {
  // The same for every renderer: built once, then only read.
  static const DepositTable table;
  return table.entries;
}

// Draws straight into the shared coverage, whose AddCircle override records the dabs for the next
// Clear.
void StrokeDrawAirbrush::Drawable::renderPoints(const CArray<Point>& points, int first, int count, IRect& box) {
  renderDabs(coverage(), 0, 0, points, first, count, box);
}

void StrokeDrawAirbrush::Drawable::renderDabs(bitmap::wBitmap8* target, int originX, int originY,
                                              const CArray<Point>& points, int first, int count, IRect& box) const {
  // box is both input and output, so the clip is copied before box is reset to collect what is
  // drawn.
  const IRect clip = box;
  box = IRect::empty();
  if (!target) return;
  first = std::max(first, 0);
  // Comparing count with the points left avoids overflow in first + count. With 5 points, first 3
  // and count 10, end is 5.
  const int end = count < 0 || count > points.GetSize() - first ? points.GetSize() : first + count;
  const Matrix23& m = mapping();
  const float dabRadius = edgeWidth() + radius_;
  const float margin = dabRadius;
  float spacing = radius_ * 0.5f;
  // Written as a negation so that a NaN radius also falls back to the minimum spacing.
  if (!(spacing >= kMinDabSpacing)) spacing = kMinDabSpacing;
  const float left = static_cast<float>(clip.left), right = static_cast<float>(clip.right);
  const float top = static_cast<float>(clip.top), bottom = static_cast<float>(clip.bottom);
  // Where a dab centre can still touch a pixel of the target inside the clip.
  const double reach = static_cast<double>(dabRadius) + 1.0;
  // The window is in coverage pixels, like the clip. For a target starting at originX 100, a clip
  // from 0 and a dab radius of 7, centres count from 100 - 8 = 92 on.
  const double windowLeft = std::max(clip.left, originX) - reach;
  const double windowTop = std::max(clip.top, originY) - reach;
  const double windowRight = std::min(clip.right, originX + target->width()) + reach;
  const double windowBottom = std::min(clip.bottom, originY + target->height()) + reach;
  const bool dabsFit = dabRadius >= 0.0f && windowLeft <= windowRight && windowTop <= windowBottom;

  bool runEnded = true;
  PointF previous{0.0f, 0.0f};
  int previousOpacity = 0;
  // Looks one point back, so that drawing just the newest point still lays the segment leading to
  // it. If that earlier point closed its run, point first starts a new one and has no segment.
  if (first >= 1 && first <= points.GetSize()) {
    runEnded = points[first - 1].flag != 0;
    if (!runEnded) {
      previous = m.map(points[first - 1].x, points[first - 1].y);
      previousOpacity = points[first - 1].opacity;
    }
  }
  for (int i = first; i < end; ++i) {
    const PointF p = m.map(points[i].x, points[i].y);
    const int opacity = points[i].opacity;
    if (!runEnded) {
      if (p == previous && opacity == previousOpacity) continue;
      // Quick rejection of a segment with both ends past the same side of the clip. One that
      // passes diagonally outside a corner gets through here and is narrowed to nothing below.
      const bool beyond = (p.x + margin < left && previous.x + margin < left) ||
                          (p.x - margin >= right && previous.x - margin >= right) ||
                          (p.y + margin < top && previous.y + margin < top) ||
                          (p.y - margin >= bottom && previous.y - margin >= bottom);
      // The vector points from the end back to the start, so t = 0 is the new point and t = 1 the
      // previous one.
      const float dx = previous.x - p.x, dy = previous.y - p.y;
      const float length = std::sqrt(dx * dx + dy * dy);
      // Coordinates from a record can be huge; a length that is infinite or NaN would give no
      // usable dab count.
      if (!beyond && dabsFit && std::isfinite(length)) {
        // Dabs from the end point back towards the start, at most spacing apart; only
        // those that can reach the target are laid.
        const double n = std::max(1.0, static_cast<double>(std::ceil(length / spacing)));
        // Opacity is at most 255, so beyond 255 dabs the share is 0 anyway and n need not be cast
        // to int. A length of 10 at spacing 3 gives 4 dabs; opacity 200 then leaves 50 for each.
        int amount = n <= 255.0 ? opacity / static_cast<int>(n) : 0;
        if (amount < 1) amount = 1;
        double t0 = 0.0, t1 = 1.0;
        narrowTo(p.x, dx, windowLeft, windowRight, t0, t1);
        narrowTo(p.y, dy, windowTop, windowBottom, t0, t1);
        if (t0 <= t1) {
          // One extra dab on either side absorbs rounding. With n = 10 and t from 0.32 to 0.58,
          // dabs 2 to 7 are laid. The cap at n - 1 keeps off the start point, where the previous
          // segment already laid its own dab.
          const double kFirst = std::max(0.0, std::floor(t0 * n) - 1.0);
          const double kLast = std::min(n - 1.0, std::ceil(t1 * n) + 1.0);
          const int64_t dabs = kLast >= kFirst ? static_cast<int64_t>(kLast - kFirst) + 1 : 0;
          const float fn = static_cast<float>(n);
          for (int64_t j = 0; j < dabs; ++j) {
            // k is the dab's index in the whole segment, whatever the window skipped, so a clipped
            // redraw puts its dabs exactly where the full drawing did.
            const double k = kFirst + static_cast<double>(j);
            float cx, cy;
            // A float holds each whole number up to this limit exactly, so fk and fn lose nothing.
            if (n <= kExactDabs) {
              const float fk = static_cast<float>(k);
              cx = p.x + fk * dx / fn;
              cy = p.y + fk * dy / fn;
            } else {
              cx = static_cast<float>(p.x + k / n * dx);
              cy = static_cast<float>(p.y + k / n * dy);
            }
            IRect drawn;
            // Dabs go in at the target's own coordinates; the box that comes back is shifted by
            // the origin again, as callers expect coverage pixels.
            target->AddCircle(drawn, cx - static_cast<float>(originX), cy - static_cast<float>(originY), dabRadius,
                              static_cast<uint8_t>(amount), depositTable());
            if (!drawn.isEmpty()) {
              box.unite(IRect(drawn.left + originX, drawn.top + originY, drawn.right + originX,
                              drawn.bottom + originY));
            }
          }
        }
      }
    }
    runEnded = points[i].flag != 0;
    previous = p;
    previousOpacity = opacity;
  }
}

void StrokeDrawAirbrush::Drawable::Draw(bitmap::wSingleBufferBitmap* target, const IRect& area, int dx, int dy) {
  // area is in coverage pixels; dx and dy shift it to the target, which must have 32 bits per
  // pixel for the colour merge.
  if (!target || target->bitsPerPixel() != 32 || !coverage() || area.isEmpty()) return;
  CoverageInkMerger merger(red(), green(), blue());
  bitmap::wBitmap::merge(target, area.left + dx, area.top + dy, area.right - area.left, area.bottom - area.top,
                         coverage(), area.left, area.top, merger);
}

// Passes the same radius for each point, so lingering, which changes only a point's opacity, does
// not show in the silhouette.
void StrokeDrawAirbrush::DrawableGray::renderPoints(const CArray<Point>& points, int first, int count, IRect& box) {
  const float radius = this->radius();
  renderPenRuns(coverage(), mapping(), points, first, count, edgeWidth(), nullptr,
                [radius](const Point&) { return radius; }, box);
}

Ptr<StrokeDrawAirbrush::Drawable> StrokeDrawAirbrush::createDrawable(StrokeBitmapCache* cache, float width,
                                                                     uint32_t colour, int bitmapWidth,
                                                                     int bitmapHeight, const Matrix23& pageToView) {
  Ptr<wCalcBitmap8> coverage = getCalcBitmap(cache, bitmapWidth, bitmapHeight);
  // Tested before the renderer is built, so a renderer made here has a coverage bitmap to draw
  // into.
  if (!coverage) return nullptr;
  return new Drawable(colour, width, PenDrawable::kColourEdge, std::move(coverage), pageToView);
}

Ptr<StrokeDrawAirbrush::DrawableGray> StrokeDrawAirbrush::createDrawableGray(StrokeBitmapCache* cache, float width,
                                                                             int bitmapWidth, int bitmapHeight,
                                                                             const Matrix23& pageToView) {
  // The bitmap comes from the same cache call as the colour renderer's, so with one cache and
  // size, finish using one renderer's coverage before building the other.
  Ptr<wCalcBitmap8> coverage = getCalcBitmap(cache, bitmapWidth, bitmapHeight);
  if (!coverage) return nullptr;
  return new DrawableGray(width, std::move(coverage), pageToView);
}

}  // namespace stroke
}  // namespace quillora
