// The pen's colour laid over each pixel of an ink layer with an 8-bit coverage as its
// alpha: source over on straight pixels, truncating, clear coverage leaving the pixel as
// it is (not even a transparent pixel's stray colour is cleared).
#pragma once

#include <cstdint>

#include "platform/bitmap/wBitmap.h"

namespace quillora {
namespace stroke {

class CoverageInkMerger : public bitmap::wBitmap::Merger {
 public:
  // Channels 0-255.
  CoverageInkMerger(int32_t red, int32_t green, int32_t blue);

  // Destination: 32-bit pixels; source: 8-bit coverage.
  void operator()(uint8_t* dstData, int dstOffset, uint8_t* srcData, int srcOffset, int count, int, int) override;

 private:
  const uint32_t red_;
  const uint32_t green_;
  const uint32_t blue_;
  const uint32_t opaque_;
};

}  // namespace stroke
}  // namespace quillora
