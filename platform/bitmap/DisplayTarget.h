// The pixels of a display bitmap (a device-independent bitmap section) as the colour
// layers' transfers see them, so that the transfers need no window-system header.
#pragma once

#include <cstdint>

namespace quillora {
namespace bitmap {

struct DisplayTarget {
  uint8_t* bits;         // not owned; null when the display bitmap has none
  int32_t width;
  int32_t height;
  int32_t stride;        // bytes from one memory row to the next
  int32_t bitsPerPixel;  // the transfers write 32 only
  bool bottomUp;         // memory row 0 holds the picture's bottom row (GDI's usual order)

  // Row y counted from the picture's top. REQUIRES 0 <= y < height and bits.
  uint32_t* row(int32_t y) const {
    const int32_t memoryRow = bottomUp ? height - 1 - y : y;
    return reinterpret_cast<uint32_t*>(bits + static_cast<intptr_t>(memoryRow) * stride);
  }
};

}  // namespace bitmap
}  // namespace quillora
