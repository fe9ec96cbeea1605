/*
 * Computes row strides and zeroes rectangles in a bottom-up bitmap; VkClearRect relies on VkClip
 * to keep its writes inside the pixels.
 */
#include "devicelib/client/rules/VkBitmapRules.h"

#include <algorithm>
#include <cstring>

namespace qm8_hid_library {

int32_t VkStride(int32_t width, int32_t bitCount) {
  if (width <= 0) return 0;
  const int64_t w = width;
  int64_t stride = 0;
  if (bitCount == 8)
    stride = (w + 3) & ~int64_t{3};
  else if (bitCount == 32)
    stride = w * 4;
  // The 64-bit arithmetic lets an overflow show here: at 32 bits a width of 536870912 gives
  // 2147483648, one above INT32_MAX, and returns 0.
  return stride <= INT32_MAX ? static_cast<int32_t>(stride) : 0;
}

// A rectangle wholly outside comes back inverted: left 12, right 15 at width 10 gives left 12,
// right 10, which Empty() catches.
VkRect VkClip(VkRect rect, int32_t width, int32_t height) {
  rect.left = std::max(rect.left, 0);
  rect.top = std::max(rect.top, 0);
  rect.right = std::min(rect.right, width);
  rect.bottom = std::min(rect.bottom, height);
  return rect;
}

void VkClearRect(uint8_t* bits, int32_t width, int32_t height, int32_t bitCount, int32_t stride, VkRect rect) {
  if (!bits || width <= 0 || height <= 0) return;
  const int64_t pixelBytes = bitCount == 8 ? 1 : bitCount == 32 ? 4 : 0;
  if (pixelBytes == 0 || int64_t{width} * pixelBytes > stride) return;
  const VkRect clip = VkClip(rect, width, height);
  if (clip.Empty()) return;
  for (int32_t y = clip.top; y < clip.bottom; ++y) {
    // With height 10, y 0 is the tenth row in memory.
    uint8_t* row = bits + int64_t{height - y - 1} * stride;
    std::memset(row + clip.left * pixelBytes, 0, static_cast<size_t>((clip.right - clip.left) * pixelBytes));
  }
}

}  // namespace qm8_hid_library
