/*
 * Works out the scale and the colour's bytes once at construction, so that erasing and drawing
 * only read them. The grey silhouette goes through a merger that keeps the stronger of the old and
 * new coverage.
 */
#include "platform/stroke/engine/PenDrawable.h"

#include <utility>

#include "platform/bitmap/wBitmap.h"

namespace quillora {
namespace stroke {
namespace {

class GrayMerger : public bitmap::wBitmap::Merger {
 public:
  void operator()(uint8_t* dstData, int dstOffset, uint8_t* srcData, int srcOffset, int count, int, int) override {
    uint16_t* d = reinterpret_cast<uint16_t*>(dstData) + dstOffset;
    const uint8_t* c = srcData + srcOffset;
    for (int i = 0; i < count; ++i) {
      // Coverage 200 on an empty pixel stores 200 * 256 + 127 = 51327; a later 150 leaves it, as
      // 150 is not above 200. The largest value, 65407, still fits 16 bits.
      if (c[i] != 0 && c[i] > (d[i] >> 8)) d[i] = static_cast<uint16_t>(c[i] * 256 + 127);
    }
  }
};

}  // namespace

PenDrawable::PenDrawable(uint32_t colour, float edgeWidth, Ptr<wCalcBitmap8> coverage, const Matrix23& pageToView)
    : DrawableStroke(std::move(coverage), pageToView),
      scale_(scaleOf(pageToView)),
      edgeWidth_(edgeWidth),
      colour_(colour),
      red_(static_cast<int32_t>(colour >> 16 & 0xFF)),
      green_(static_cast<int32_t>(colour >> 8 & 0xFF)),
      blue_(static_cast<int32_t>(colour & 0xFF)) {}

void PenDrawable::eraseFootprint(const CArray<document::QuilloraWidthPoint>& path, const IRect& clip) {
  eraseFootprintWith(path, clip, scale_, edgeWidth_);
}

void PenDrawable::drawGray(bitmap::wSingleBufferBitmap* target, const IRect& area, int dx, int dy) {
  // GrayMerger writes the target as uint16_t, so another pixel depth must not reach it.
  if (!target || target->bitsPerPixel() != 16 || !coverage() || area.isEmpty()) return;
  GrayMerger merger;
  bitmap::wBitmap::merge(target, area.left + dx, area.top + dy, area.right - area.left, area.bottom - area.top,
                         coverage(), area.left, area.top, merger);
}

}  // namespace stroke
}  // namespace quillora
