// The watercolour brush's renderers: discs and line pieces of each point's own width,
// and the translucent composite capped at alpha 224.
#include <algorithm>

#include "platform/bitmap/wBitmap.h"
#include "platform/stroke/engine/PenRunRenderer.h"
#include "platform/stroke/pens/watercolor/StrokeDrawWatercolorBrush.h"

namespace quillora {
namespace stroke {
namespace {

using Point = StrokeDrawWatercolorBrush::Point;
constexpr uint32_t kCap = StrokeDrawWatercolorBrush::kAlphaCap;

// Composites one ink colour through a row of 8-bit coverage onto 32-bit pixels that hold alpha,
// red, green and blue from the top byte down. The channels are straight, not premultiplied: each
// is weighted by its alpha on the way in and divided by the summed alpha on the way out.
class WashMerger : public bitmap::wBitmap::Merger {
 public:
  WashMerger(int32_t red, int32_t green, int32_t blue)
      : red_(static_cast<uint32_t>(red)), green_(static_cast<uint32_t>(green)), blue_(static_cast<uint32_t>(blue)) {}

  void operator()(uint8_t* dstData, int dstOffset, uint8_t* srcData, int srcOffset, int count, int, int) override {
    // dstOffset counts pixels, since it is added after the cast; srcOffset counts bytes.
    uint32_t* d = reinterpret_cast<uint32_t*>(dstData) + dstOffset;
    const uint8_t* c = srcData + srcOffset;
    for (int i = 0; i < count; ++i) {
      if (c[i] == 0) continue;
      // Coverage 255 gives 224, 128 gives 112, and 1 rounds down to 0.
      const uint32_t b = c[i] * kCap / 255;  // the ink's alpha
      const uint32_t pixel = d[i];
      uint32_t ad = pixel >> 24;
      // Where the ink is at least as strong as the target, the target is thinned first.
      if (ad <= b) ad = ad * b / kCap;
      // The target keeps the share the ink leaves free. Coverage 128 over alpha 100: b = 112, ad =
      // 50, g = 50 - 21 = 29, h = 141.
      const uint32_t g = ad - ad * b / 255;
      const uint32_t h = g + b;
      // Ink and target are both transparent here; going on would divide by zero.
      if (h == 0) continue;
      // The weights b and g add up to h, so a channel stays within 255 and cannot spill into its
      // neighbour's byte.
      const uint32_t r = (b * red_ + g * (pixel >> 16 & 0xFF)) / h;
      const uint32_t gr = (b * green_ + g * (pixel >> 8 & 0xFF)) / h;
      const uint32_t bl = (b * blue_ + g * (pixel & 0xFF)) / h;
      // Only the stored alpha is capped; the channels were divided by the full h. Over an opaque
      // pixel h is 255, yet 224 is stored.
      d[i] = std::min(h, kCap) << 24 | r << 16 | gr << 8 | bl;
    }
  }

 private:
  uint32_t red_;
  uint32_t green_;
  uint32_t blue_;
};

}  // namespace

void StrokeDrawWatercolorBrush::Drawable::renderPoints(const CArray<Point>& points, int first, int count, IRect& box) {
  const float scale = this->scale();
  // Each point gets its own radius: width 4 at scale 2 gives 2 * 4 * 0.5 = 4. The edge width goes
  // in separately, so a point of width 0 still leaves a mark.
  renderPenRuns(coverage(), mapping(), points, first, count, edgeWidth(), nullptr,
                [scale](const Point& p) { return scale * p.width * 0.5f; }, box);
}

void StrokeDrawWatercolorBrush::Drawable::Draw(bitmap::wSingleBufferBitmap* target, const IRect& area, int dx,
                                               int dy) {
  // The merger reads the target as 32-bit words, so any other depth must be turned away first.
  if (!target || target->bitsPerPixel() != 32 || !coverage() || area.isEmpty()) return;
  WashMerger merger(red(), green(), blue());
  // The coverage is read at area itself and the target written at area shifted by dx and dy.
  bitmap::wBitmap::merge(target, area.left + dx, area.top + dy, area.right - area.left, area.bottom - area.top,
                         coverage(), area.left, area.top, merger);
}

Ptr<StrokeDrawWatercolorBrush::Drawable> StrokeDrawWatercolorBrush::createDrawable(StrokeBitmapCache* cache,
                                                                                   uint32_t colour, int bitmapWidth,
                                                                                   int bitmapHeight,
                                                                                   const Matrix23& pageToView) {
  Ptr<wCalcBitmap8> coverage = getCalcBitmap(cache, bitmapWidth, bitmapHeight);
  // Without a coverage bitmap there is no renderer, so callers have to expect null.
  if (!coverage) return nullptr;
  return new Drawable(colour, PenDrawable::kColourEdge, std::move(coverage), pageToView);
}

Ptr<StrokeDrawWatercolorBrush::DrawableGray> StrokeDrawWatercolorBrush::createDrawableGray(
    StrokeBitmapCache* cache, int bitmapWidth, int bitmapHeight, const Matrix23& pageToView) {
  Ptr<wCalcBitmap8> coverage = getCalcBitmap(cache, bitmapWidth, bitmapHeight);
  if (!coverage) return nullptr;
  return new DrawableGray(std::move(coverage), pageToView);
}

}  // namespace stroke
}  // namespace quillora
