// The normal pen's renderers: renderPoints into the coverage, and the composite with the
// alpha table and the 224 cap.
#include <algorithm>
#include <utility>

#include "platform/PointF.h"
#include "platform/bitmap/wBitmap.h"
#include "platform/stroke/pens/normal/StrokeDrawNormal.h"

namespace quillora {
namespace stroke {
namespace {

// Anti-aliased ink over a layer that is not nearly opaque keeps at most this alpha.
constexpr uint32_t kAlphaCap = 224;

// Merges a plain colour into 32-bit pixels, with coverage as the source. The table turns coverage
// into alpha a, and channels are stored straight, not multiplied by alpha. Coverage 250 of
// 0xFFFF0000 over 0x640000FF gives a = 250, g = 100 - 98 = 2 and h = 252, so red is 63750 / 252 =
// 252, blue is 510 / 252 = 2, and the alpha is capped: 0xE0FC0002.
class InkMerger : public bitmap::wBitmap::Merger {
 public:
  InkMerger(int32_t red, int32_t green, int32_t blue, const StrokeDrawNormal::Drawable& drawable)
      : red_(static_cast<uint32_t>(red)),
        green_(static_cast<uint32_t>(green)),
        blue_(static_cast<uint32_t>(blue)),
        opaque_(0xFF000000u | red_ << 16 | green_ << 8 | blue_),
        drawable_(drawable) {}

  void operator()(uint8_t* dstData, int dstOffset, uint8_t* srcData, int srcOffset, int count, int, int) override {
    uint32_t* d = reinterpret_cast<uint32_t*>(dstData) + dstOffset;
    const uint8_t* c = srcData + srcOffset;
    for (int i = 0; i < count; ++i) {
      // Leaves the pixel bit for bit; going on would reset a pixel of alpha 0 that still carries
      // colour bits to 0.
      if (c[i] == 0) continue;
      const uint32_t a = drawable_.alpha(c[i]);
      // Reached when both the coverage and the colour's alpha are 255, since the table rounds
      // down. This shortcut also bypasses the cap.
      if (a == 255) {
        d[i] = opaque_;
        continue;
      }
      const uint32_t pixel = d[i];
      const uint32_t ad = pixel >> 24;
      const uint32_t g = ad - ad * a / 255;
      // Stays within 255 despite the rounding in g, so it fits the alpha byte.
      const uint32_t h = a + g;
      // Both alphas are 0, for example coverage 100 of alpha 1 (100 / 255 = 0) over nothing; the
      // divisions by h below need this exit.
      if (h == 0) {
        d[i] = 0;
        continue;
      }
      // The colours are still divided by the uncapped h, so the cap lowers the alpha without
      // shifting the hue. A pixel already above 224 goes on growing: 250 over 230 gives 255.
      const uint32_t alpha = ad <= kAlphaCap && h > kAlphaCap ? kAlphaCap : h;
      const uint32_t r = (a * red_ + g * (pixel >> 16 & 0xFF)) / h;
      const uint32_t gr = (a * green_ + g * (pixel >> 8 & 0xFF)) / h;
      const uint32_t b = (a * blue_ + g * (pixel & 0xFF)) / h;
      d[i] = alpha << 24 | r << 16 | gr << 8 | b;
    }
  }

 private:
  uint32_t red_;
  uint32_t green_;
  uint32_t blue_;
  uint32_t opaque_;
  const StrokeDrawNormal::Drawable& drawable_;
};

}  // namespace

// The base is built first, so scale() can be used for the radius, which is in view pixels: width 3
// at scale 2 gives 3. The edge width is passed on unscaled.
StrokeDrawNormal::Drawable::Drawable(uint32_t colour, float width, float edgeWidth, Ptr<wCalcBitmap8> coverage,
                                     const Matrix23& pageToView)
    : PenDrawable(colour, edgeWidth, std::move(coverage), pageToView), radius_(scale() * width * 0.5f) {
  const uint32_t a = colour >> 24;
  // Rounds down; entry 255 is exactly the colour's own alpha, so a colour of alpha 0x60 never gets
  // past 96.
  for (uint32_t c = 0; c < 256; ++c) alphaTable_[c] = static_cast<uint16_t>(c * a / 255);
}

// The area is in coverage coordinates, and dx, dy shift it on the target: coverage (1, 1) with a
// shift of (2, 1) lands on (3, 2).
void StrokeDrawNormal::Drawable::Draw(bitmap::wSingleBufferBitmap* target, const IRect& area, int dx, int dy) {
  // The merger writes whole 32-bit words, so a target of another depth must not get through.
  if (!target || target->bitsPerPixel() != 32 || !coverage() || area.isEmpty()) return;
  InkMerger merger(red(), green(), blue(), *this);
  bitmap::wBitmap::merge(target, area.left + dx, area.top + dy, area.right - area.left, area.bottom - area.top,
                         coverage(), area.left, area.top, merger);
}

// Gives null when no coverage bitmap can be had. The bitmap comes from the cache and may be shared
// with later renderers, so the ink has to be composited before the next renderer is made on that
// cache.
Ptr<StrokeDrawNormal::Drawable> StrokeDrawNormal::createDrawable(StrokeBitmapCache* cache, float width, uint32_t colour,
                                                                 int bitmapWidth, int bitmapHeight,
                                                                 const Matrix23& pageToView) {
  Ptr<wCalcBitmap8> coverage = getCalcBitmap(cache, bitmapWidth, bitmapHeight);
  if (!coverage) return nullptr;
  return new Drawable(colour, width, PenDrawable::kColourEdge, std::move(coverage), pageToView);
}

Ptr<StrokeDrawNormal::DrawableGray> StrokeDrawNormal::createDrawableGray(StrokeBitmapCache* cache, float width,
                                                                         int bitmapWidth, int bitmapHeight,
                                                                         const Matrix23& pageToView) {
  Ptr<wCalcBitmap8> coverage = getCalcBitmap(cache, bitmapWidth, bitmapHeight);
  if (!coverage) return nullptr;
  return new DrawableGray(width, std::move(coverage), pageToView);
}

// On entry box is the clip in view pixels, on return the union of what was drawn. A flag other
// than 0 ends a run; a run is a disc at its first point and a line piece to each later one.
void StrokeDrawNormal::renderPoints(int first, int count, Drawable* drawable,
                                    const CArray<document::QuilloraPoint>& points, IRect& box) {
  // Copied before box is emptied, because the early return below must already report nothing
  // drawn.
  const IRect clip = box;
  box = IRect::empty();
  wCalcBitmap8* coverage = drawable ? drawable->coverage() : nullptr;
  if (!coverage) return;
  first = std::max(first, 0);
  // A negative count means up to the last point. Comparing with the points left, not with first +
  // count, avoids an overflow for a huge count; a first beyond the end leaves the loop nothing to
  // do.
  const int end = count < 0 || count > points.GetSize() - first ? points.GetSize() : first + count;
  const Matrix23& m = drawable->mapping();
  const float radius = drawable->radius();
  const float edge = drawable->edgeWidth();
  const float margin = edge + radius;
  const float left = static_cast<float>(clip.left), right = static_cast<float>(clip.right);
  const float top = static_cast<float>(clip.top), bottom = static_cast<float>(clip.bottom);

  bool runEnded = true;
  PointF previous{0.0f, 0.0f};
  // Picks up the state left by the point before the range, so a stroke drawn in portions joins up:
  // starting at 5 draws the piece from point 4, unless point 4 ended its run, in which case point
  // 5 gets a disc.
  if (first >= 1 && first <= points.GetSize()) {
    runEnded = points[first - 1].flag != 0;
    if (!runEnded) previous = m.map(points[first - 1].x, points[first - 1].y);
  }
  for (int i = first; i < end; ++i) {
    const PointF p = m.map(points[i].x, points[i].y);
    IRect drawn;
    if (runEnded) {
      if (p.x + margin >= left && p.x - margin < right && p.y + margin >= top && p.y - margin < bottom) {
        coverage->DrawCircle1(drawn, p.x, p.y, radius, edge, nullptr);
        box.unite(drawn);
      }
    } else if (p == previous) {
      // Skips the state update too, so the flag of a repeated point is ignored and the run goes on
      // from the same place.
      continue;
    } else {
      // A piece is skipped when both ends lie off the same side by more than the margin. Ends off
      // different sides may still cross the clip, so such a piece is drawn, and in full, which can
      // take box outside the clip.
      const bool beyond = (p.x + margin < left && previous.x + margin < left) ||
                          (p.x - margin >= right && previous.x - margin >= right) ||
                          (p.y + margin < top && previous.y + margin < top) ||
                          (p.y - margin >= bottom && previous.y - margin >= bottom);
      if (!beyond) {
        coverage->DrawLine(drawn, previous.x, previous.y, radius, p.x, p.y, radius, edge, nullptr);
        box.unite(drawn);
      }
    }
    // Updated for skipped pieces as well, or the next visible piece would start from a stale
    // point.
    runEnded = points[i].flag != 0;
    previous = p;
  }
}

}  // namespace stroke
}  // namespace quillora
