// Float-to-pixel rules shared by the rasterisers: geometry is single precision, a shape
// from a to b covers the pixels ceil(a) <= x < ceil(b), and conversions truncate.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "platform/IRect.h"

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

// All ones when the condition holds, else 0: the select of the pixel loops, which keeps
// them free of branches so that they vectorise.
inline uint32_t maskOf(bool condition) { return 0u - static_cast<uint32_t>(condition); }

// Unites a box cut to a bitmap into dirty when it holds at least one pixel: a shape that
// misses the bitmap leaves dirty as it was.
inline void uniteIfAny(IRect& dirty, const IRect& box) {
  if (box.left < box.right && box.top < box.bottom) dirty.unite(box);
}

// A rectangle given by a corner and signed sizes (a negative size extends it left or up),
// cut to [0, bitmapWidth) x [0, bitmapHeight). False when nothing is left. Worked out in
// 64 bits, so no corner wraps.
inline bool normaliseRect(int x, int y, int width, int height, int32_t bitmapWidth, int32_t bitmapHeight, int32_t& left,
                          int32_t& top, int32_t& right, int32_t& bottom) {
  int64_t l = x, t = y, r = int64_t{x} + width, b = int64_t{y} + height;
  if (r < l) std::swap(l, r);
  if (b < t) std::swap(t, b);
  l = std::max<int64_t>(l, 0);
  t = std::max<int64_t>(t, 0);
  r = std::min<int64_t>(r, bitmapWidth);
  b = std::min<int64_t>(b, bitmapHeight);
  if (l >= r || t >= b) return false;
  left = static_cast<int32_t>(l);
  top = static_cast<int32_t>(t);
  right = static_cast<int32_t>(r);
  bottom = static_cast<int32_t>(b);
  return true;
}

}  // namespace bitmap
}  // namespace quillora
