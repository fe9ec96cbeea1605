// The outline pen's renderers: the band's coverage profile, the core and band drawn with
// it, the grey silhouette, and the composite that turns the two coverage levels into the
// two colours.
#include <utility>

#include "platform/bitmap/wBitmap.h"
#include "platform/stroke/engine/PenRunRenderer.h"
#include "platform/stroke/pens/outline/StrokeDrawOutlinePen.h"

namespace quillora {
namespace stroke {
namespace {

using Point = StrokeDrawOutlinePen::Point;

// The coverage levels: the band, and the core.
constexpr uint32_t kBand = 127;
constexpr uint32_t kCore = 255;

class OutlineMerger : public bitmap::wBitmap::Merger {
 public:
  OutlineMerger(uint32_t colour, uint32_t secondColour) : colour_(colour), second_(secondColour) {}

  void operator()(uint8_t* dstData, int dstOffset, uint8_t* srcData, int srcOffset, int count, int, int) override {
    uint32_t* d = reinterpret_cast<uint32_t*>(dstData) + dstOffset;
    const uint8_t* cov = srcData + srcOffset;
    for (int i = 0; i < count; ++i) {
      const uint32_t c = cov[i];
      if (c == 0) continue;
      if (c == kCore) {
        d[i] = 0xFF000000u | (colour_ & 0xFFFFFF);
      } else if (c == kBand) {
        d[i] = 0xFF000000u | (second_ & 0xFFFFFF);
      } else if (c < kBand) {
        // The band's soft outer rim over what lies beneath.
        const uint32_t a = 2 * c;
        const uint32_t pixel = d[i];
        const uint32_t ad = pixel >> 24;
        const uint32_t g = ad - ad * a / 255;
        const uint32_t h = a + g;
        uint32_t out = h << 24;
        for (int shift = 16; shift >= 0; shift -= 8) {
          out |= ((a * (second_ >> shift & 0xFF) + g * (pixel >> shift & 0xFF)) / h) << shift;
        }
        d[i] = out;
      } else {
        // The seam: an opaque mix from the band colour to the core colour.
        const uint32_t b = (c * 255 - 32385) / 128;
        uint32_t out = 0xFF000000u;
        for (int shift = 16; shift >= 0; shift -= 8) {
          out |= (((second_ >> shift & 0xFF) * (255 - b) + (colour_ >> shift & 0xFF) * b) / 255) << shift;
        }
        d[i] = out;
      }
    }
  }

 private:
  uint32_t colour_;
  uint32_t second_;
};

}  // namespace

StrokeDrawOutlinePen::Drawable::Drawable(uint32_t colour, uint32_t secondColour, float bandWidth, float edgeWidth,
                                         Ptr<wCalcBitmap8> coverage, const Matrix23& pageToView)
    : PenDrawable(colour, edgeWidth, std::move(coverage), pageToView),
      profile_(),
      secondColour_(secondColour),
      bandWidth_(bandWidth) {
  // A ramp from 0 to the band level over about one coverage pixel at the outer rim, the
  // band's plateau, and a ramp to the core level over about one pixel next to the core.
  // A band narrower than a pixel (or none) is one ramp without plateau.
  const float pixelsPerRamp = 1024.0f / (scale() * bandWidth);
  const int ramp = pixelsPerRamp >= 0.0f && pixelsPerRamp < 1024.0f ? static_cast<int>(pixelsPerRamp) : 1024;
  int i = 0;
  for (; i < ramp; ++i) profile_[static_cast<size_t>(i)] = static_cast<uint8_t>(127 * i / ramp);
  if (i == 1024) return;
  const float plateau = (bandWidth - 1.0f / scale()) * 1024.0f / bandWidth;
  const int plateauEnd = plateau >= 1023.0f ? 1023 : plateau >= 0.0f ? static_cast<int>(plateau) : 0;
  for (; i < plateauEnd; ++i) profile_[static_cast<size_t>(i)] = static_cast<uint8_t>(kBand);
  for (; i < 1024; ++i) {
    profile_[static_cast<size_t>(i)] = static_cast<uint8_t>((i - plateauEnd + 1) * 128 / (1024 - plateauEnd) + 127);
  }
}

void StrokeDrawOutlinePen::Drawable::renderPoints(const CArray<Point>& points, int first, int count, IRect& box) {
  const float scale = this->scale();
  renderPenRuns(coverage(), mapping(), points, first, count, bandWidth_ * scale + edgeWidth(), profile_.data(),
                [scale](const Point& p) { return p.width * scale * 0.5f; }, box);
}

void StrokeDrawOutlinePen::Drawable::Draw(bitmap::wSingleBufferBitmap* target, const IRect& area, int dx, int dy) {
  if (!target || target->bitsPerPixel() != 32 || !coverage() || area.isEmpty()) return;
  OutlineMerger merger(colour(), secondColour_);
  bitmap::wBitmap::merge(target, area.left + dx, area.top + dy, area.right - area.left, area.bottom - area.top,
                         coverage(), area.left, area.top, merger);
}

void StrokeDrawOutlinePen::DrawableGray::renderPoints(const CArray<Point>& points, int first, int count, IRect& box) {
  const float scale = this->scale();
  const float band = bandWidth() * scale;
  renderPenRuns(coverage(), mapping(), points, first, count, edgeWidth(), nullptr,
                [scale, band](const Point& p) { return p.width * scale * 0.5f + band; }, box);
}

Ptr<StrokeDrawOutlinePen::Drawable> StrokeDrawOutlinePen::createDrawable(StrokeBitmapCache* cache, uint32_t colour,
                                                                         uint32_t secondColour, float bandWidth,
                                                                         int bitmapWidth, int bitmapHeight,
                                                                         const Matrix23& pageToView) {
  Ptr<wCalcBitmap8> coverage = getCalcBitmap(cache, bitmapWidth, bitmapHeight);
  if (!coverage) return nullptr;
  return new Drawable(colour, secondColour, bandWidth, PenDrawable::kColourEdge, std::move(coverage), pageToView);
}

Ptr<StrokeDrawOutlinePen::DrawableGray> StrokeDrawOutlinePen::createDrawableGray(StrokeBitmapCache* cache,
                                                                                 float bandWidth, int bitmapWidth,
                                                                                 int bitmapHeight,
                                                                                 const Matrix23& pageToView) {
  Ptr<wCalcBitmap8> coverage = getCalcBitmap(cache, bitmapWidth, bitmapHeight);
  if (!coverage) return nullptr;
  return new DrawableGray(bandWidth, std::move(coverage), pageToView);
}

}  // namespace stroke
}  // namespace quillora
