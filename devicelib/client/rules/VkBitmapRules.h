#pragma once
// The arithmetic of the device library's DIB-section bitmap: row strides and clearing a
// rectangle of bottom-up rows.
#include <cstdint>

namespace qm8_hid_library {

// Bytes per row: 8 bits (width + 3) rounded down to a multiple of 4; 32 bits width * 4;
// any other depth (or a size that does not fit) 0.
int32_t VkStride(int32_t width, int32_t bitCount);

struct VkRect {
  int32_t left, top, right, bottom;  // right and bottom exclusive
  bool Empty() const { return right <= left || bottom <= top; }
};

// The rectangle clipped to a width x height bitmap.
VkRect VkClip(VkRect rect, int32_t width, int32_t height);

// Sets the clipped pixels to 0; row y starts at bits + (height - y - 1) * stride. Only 8-
// and 32-bit pixels, and only when a row of the width fits in the stride.
void VkClearRect(uint8_t* bits, int32_t width, int32_t height, int32_t bitCount, int32_t stride, VkRect rect);

}  // namespace qm8_hid_library
