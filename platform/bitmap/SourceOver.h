// Source over, the one compositing rule of the colour layers, on straight (not
// premultiplied) ARGB pixels in integer arithmetic with truncating divisions:
//   r = dA - dA * a / 255, outA = a + r (0 gives the pixel 0),
//   channel = (source * a + destination * r) / outA.
// The scalar rules; whole rows of layers go through PixelRows.h.
#pragma once

#include <cstdint>

namespace quillora {
namespace bitmap {

// Division of n <= 255 * d by d in 1..255 as a multiply and a shift: (n * m[d]) >> 24 with
// m[d] = ceil(2^24 / d) is exact in that range (the error stays below n / 2^24 < 1 / d).
struct DivisionTable {
  uint32_t multiplier[256];
  constexpr DivisionTable() : multiplier() {
    for (uint32_t d = 1; d < 256; ++d) multiplier[d] = ((uint32_t{1} << 24) + d - 1) / d;
  }
};
inline constexpr DivisionTable kDivisionTable{};

// n / d for n <= 255 * d, 1 <= d <= 255.
inline uint32_t divideSmall(uint32_t n, uint32_t d) {
  return static_cast<uint32_t>((static_cast<uint64_t>(n) * kDivisionTable.multiplier[d]) >> 24);
}

// floor(x / 255) for x <= 255 * 255, without a division.
inline uint32_t divide255(uint32_t x) { return (x + 1 + (x >> 8)) >> 8; }

// floor(x / 255) of the two 16-bit lanes of x (bits 0-15 and 16-31), each <= 255 * 255;
// exact in that range, and no lane carries into the other.
inline uint32_t divide255Lanes(uint32_t x) {
  return ((x + 0x00010001u + ((x >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

// Source over an opaque destination (r = 255 - a, outA = 255); exact for every a.
inline uint32_t sourceOverOpaque(uint32_t source, uint32_t destination, uint32_t a) {
  const uint32_t rest = 255 - a;
  const uint32_t redBlue = divide255Lanes((source & 0x00FF00FFu) * a + (destination & 0x00FF00FFu) * rest);
  const uint32_t green = (((source >> 8) & 0xFF) * a + ((destination >> 8) & 0xFF) * rest) / 255u;
  return 0xFF000000u | redBlue | (green << 8);
}

// Source over in general, for 0 < a < 255 and 0 < dA < 255.
inline uint32_t sourceOverPartial(uint32_t source, uint32_t destination) {
  const uint32_t a = source >> 24;
  const uint32_t dA = destination >> 24;
  const uint32_t r = dA - dA * a / 255u;
  const uint32_t outA = a + r;  // >= a > 0
  const uint32_t red = divideSmall(((source >> 16) & 0xFF) * a + ((destination >> 16) & 0xFF) * r, outA);
  const uint32_t green = divideSmall(((source >> 8) & 0xFF) * a + ((destination >> 8) & 0xFF) * r, outA);
  const uint32_t blue = divideSmall((source & 0xFF) * a + (destination & 0xFF) * r, outA);
  return (outA << 24) | (red << 16) | (green << 8) | blue;
}

inline uint32_t sourceOver(uint32_t source, uint32_t destination) {
  const uint32_t a = source >> 24;
  // Alpha 0 leaves the destination, except that nothing over nothing is the pixel 0.
  if (a == 0) return destination < 0x01000000u ? 0 : destination;
  const uint32_t dA = destination >> 24;
  // Over a transparent destination the formula gives the source itself.
  if (a == 255 || dA == 0) return source;
  if (dA == 255) return sourceOverOpaque(source, destination, a);
  return sourceOverPartial(source, destination);
}

// Source over of one colour onto each pixel of a row.
inline void sourceOverFill(uint32_t* destination, uint32_t colour, int count) {
  const uint32_t a = colour >> 24;
  if (a == 255) {
    for (int i = 0; i < count; ++i) destination[i] = colour;
  } else if (a == 0) {
    for (int i = 0; i < count; ++i) destination[i] = destination[i] < 0x01000000u ? 0 : destination[i];
  } else {
    for (int i = 0; i < count; ++i) {
      const uint32_t d = destination[i];
      const uint32_t dA = d >> 24;
      destination[i] = dA == 255 ? sourceOverOpaque(colour, d, a) : dA == 0 ? colour : sourceOverPartial(colour, d);
    }
  }
}

}  // namespace bitmap
}  // namespace quillora
