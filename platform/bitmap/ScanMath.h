// Float-to-pixel rules shared by the rasterisers: geometry is single precision, a shape
// from a to b covers the pixels ceil(a) <= x < ceil(b), and conversions truncate.
#pragma once

#include <cmath>
#include <cstdint>

namespace quillora {
namespace bitmap {

// Bound of every converted coordinate: far beyond any bitmap side (< 2^30 pixels), and
// small enough that sums and differences of two of them stay within int32.
constexpr int32_t kCoordinateLimit = 0x40000000;

// Truncates toward zero. Values beyond +-2^30 saturate and NaN counts as very small, so an
// impossible shape gives an empty span instead of an undefined conversion.
inline int32_t truncToInt(float v) {
  if (v >= 1073741824.0f) return kCoordinateLimit;
  if (!(v > -1073741824.0f)) return -kCoordinateLimit;
  return static_cast<int32_t>(v);
}

inline int32_t ceilToInt(float v) { return truncToInt(std::ceil(v)); }

inline int32_t clampInt(int32_t v, int32_t low, int32_t high) { return v < low ? low : (v > high ? high : v); }

}  // namespace bitmap
}  // namespace quillora
