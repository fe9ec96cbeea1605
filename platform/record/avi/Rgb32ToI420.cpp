/*
 * Converts in two passes over the picture: one luma value for each pixel, then one U and one V for
 * each whole 2 x 2 block. The weights are integers scaled by 256, and the 128 inside each sum
 * rounds before the shift.
 */
#include "platform/record/avi/Rgb32ToI420.h"

#include <cstddef>

namespace quillora::avi {
namespace {

// White gives 220 * 255 + 128 = 56228, shifted to 219, plus 16 is 235; black gives 16, so the cast
// never wraps.
uint8_t luma(int r, int g, int b) { return static_cast<uint8_t>(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16); }

}  // namespace

void rgb32ToI420(const uint8_t* pixels, int32_t width, int32_t height, uint8_t* destination) {
  if (width <= 0 || height <= 0) return;
  const size_t stride = static_cast<size_t>(width) * 4;
  uint8_t* yPlane = destination;
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* row = pixels + stride * static_cast<size_t>(y);
    for (int32_t x = 0; x < width; ++x) {
      yPlane[static_cast<size_t>(y) * width + x] = luma(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
    }
  }
  const int32_t halfWidth = width / 2;
  const int32_t halfHeight = height / 2;
  uint8_t* uPlane = destination + static_cast<size_t>(width) * height;
  uint8_t* vPlane = uPlane + static_cast<size_t>(halfWidth) * halfHeight;
  for (int32_t by = 0; by < halfHeight; ++by) {
    const uint8_t* top = pixels + stride * static_cast<size_t>(2 * by);
    const uint8_t* bottom = top + stride;
    for (int32_t bx = 0; bx < halfWidth; ++bx) {
      // A block is two pixels of four bytes wide, so at + 4 is the right-hand neighbour.
      const size_t at = static_cast<size_t>(8) * bx;
      const int b = (top[at] + top[at + 4] + bottom[at] + bottom[at + 4]) / 4;
      const int g = (top[at + 1] + top[at + 5] + bottom[at + 1] + bottom[at + 5]) / 4;
      const int r = (top[at + 2] + top[at + 6] + bottom[at + 2] + bottom[at + 6]) / 4;
      // Arithmetic shifts of negative sums, as the formula has them.
      const size_t out = static_cast<size_t>(by) * halfWidth + bx;
      // Full blue gives 28688, shifted to 112, plus 128 is 240; greys cancel to 128, since 74 + 38
      // = 112.
      uPlane[out] = static_cast<uint8_t>(((112 * b - 74 * g - 38 * r + 128) >> 8) + 128);
      vPlane[out] = static_cast<uint8_t>(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
    }
  }
}

}  // namespace quillora::avi
