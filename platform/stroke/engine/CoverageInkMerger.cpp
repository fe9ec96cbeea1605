/*
 * Blends one fixed pen colour into a row of 32-bit pixels, taking the alpha from a row of 8-bit
 * coverage. The opaque pixel is packed once in the constructor, so full coverage is a plain store.
 */
#include "platform/stroke/engine/CoverageInkMerger.h"

namespace quillora {
namespace stroke {

CoverageInkMerger::CoverageInkMerger(int32_t red, int32_t green, int32_t blue)
    : red_(static_cast<uint32_t>(red)),
      green_(static_cast<uint32_t>(green)),
      blue_(static_cast<uint32_t>(blue)),
      opaque_(0xFF000000u | red_ << 16 | green_ << 8 | blue_) {}

void CoverageInkMerger::operator()(uint8_t* dstData, int dstOffset, uint8_t* srcData, int srcOffset, int count, int,
                                   int) {
  uint32_t* d = reinterpret_cast<uint32_t*>(dstData) + dstOffset;
  const uint8_t* coverage = srcData + srcOffset;
  for (int i = 0; i < count; ++i) {
    const uint32_t c = coverage[i];
    if (c == 0) continue;
    if (c == 255) {
      d[i] = opaque_;
      continue;
    }
    // h > 0 since c > 0.
    const uint32_t pixel = d[i];
    const uint32_t ad = pixel >> 24;
    // g is the weight the old pixel keeps: with ad 255 and c 128 it is 127 and h is 255. Over a
    // transparent pixel g is 0, so the pen's own colour results.
    const uint32_t g = ad - ad * c / 255;
    const uint32_t h = c + g;
    const uint32_t r = (c * red_ + g * (pixel >> 16 & 0xFF)) / h;
    const uint32_t gr = (c * green_ + g * (pixel >> 8 & 0xFF)) / h;
    const uint32_t b = (c * blue_ + g * (pixel & 0xFF)) / h;
    d[i] = h << 24 | r << 16 | gr << 8 | b;
  }
}

}  // namespace stroke
}  // namespace quillora
