/*
 * Moves or computes rectangles of pixels between bitmaps, one row at a time. Each operation first
 * rejects missing buffers, then cuts the requested region to the bitmaps involved, and only then
 * touches pixels, so the row loops need no bounds checks. Copying moves the bytes itself, while
 * the other operations hand each row to a functor as base pointers, element offsets, a length and
 * the coordinates of its first pixel. The int results are 1 or 0, and 0 means that no pixel was
 * visited.
 */
#include "platform/bitmap/wBitmap.h"

#include <algorithm>
#include <cstring>

#include "platform/bitmap/wSingleBufferBitmap.h"

namespace quillora {
namespace bitmap {
namespace {

// A region clipped against a destination and a source, worked out in 64 bits so that no
// caller's coordinates can overflow.
struct Clipped {
  int dstX, dstY, srcX, srcY, width, height;
};

// Cuts one axis, moving both starts together so that pixels stay paired. With dst -3, src 2,
// length 10, dstSize 5 and srcSize 8, the first step gives dst 0, src 5, length 7, and the final
// minimum of 7, 5 and 3 leaves length 3.
bool clipAxis(int64_t& dst, int64_t& src, int64_t& length, int64_t dstSize, int64_t srcSize) {
  if (dst < 0) {
    src -= dst;
    length += dst;
    dst = 0;
  }
  // Runs after the dst step, which may already have raised src. It can only increase dst, so dst
  // needs no second test against 0.
  if (src < 0) {
    dst -= src;
    length += src;
    src = 0;
  }
  // A start beyond its bitmap makes a difference negative, so this one test also catches regions
  // that miss entirely.
  length = std::min({length, dstSize - dst, srcSize - src});
  return length > 0;
}

bool clipRegion(const wSingleBufferBitmap& destination, int dstX, int dstY, int width, int height,
                const wSingleBufferBitmap& source, int srcX, int srcY, Clipped& out) {
  int64_t dx = dstX, dy = dstY, sx = srcX, sy = srcY, w = width, h = height;
  if (!clipAxis(dx, sx, w, destination.width(), source.width())) return false;
  if (!clipAxis(dy, sy, h, destination.height(), source.height())) return false;
  // Success on both axes puts every value within the bitmap sizes, so the narrowing casts lose
  // nothing. On failure out stays unset.
  out = {static_cast<int>(dx), static_cast<int>(dy), static_cast<int>(sx),
         static_cast<int>(sy), static_cast<int>(w),  static_cast<int>(h)};
  return true;
}

bool hasBuffer(const wSingleBufferBitmap* bitmap) { return bitmap && bitmap->pixels(); }

}  // namespace

int wBitmap::copy(wSingleBufferBitmap* destination, int dstX, int dstY, int width, int height,
                  wSingleBufferBitmap* source, int srcX, int srcY) {
  if (!hasBuffer(destination) || !hasBuffer(source)) return 0;
  if (destination->bitsPerPixel() != 32 || source->bitsPerPixel() != 32) return 0;
  Clipped c;
  if (!clipRegion(*destination, dstX, dstY, width, height, *source, srcX, srcY, c)) return 0;
  uint32_t* dst = reinterpret_cast<uint32_t*>(destination->pixels());
  const uint32_t* src = reinterpret_cast<const uint32_t*>(source->pixels());
  const size_t rowBytes = static_cast<size_t>(c.width) * 4;
  // Within one bitmap a region moved downwards is walked from its bottom row, so that no
  // row is overwritten before it has been read.
  const bool upwards = destination == source && c.dstY > c.srcY;
  for (int i = 0; i < c.height; ++i) {
    const int r = upwards ? c.height - 1 - i : i;
    // Row order alone doesn't protect a sideways shift within one row, where the two ranges
    // overlap; memmove does. Pitch counts pixels here, not bytes.
    std::memmove(dst + static_cast<ptrdiff_t>(c.dstY + r) * destination->pitch() + c.dstX,
                 src + static_cast<ptrdiff_t>(c.srcY + r) * source->pitch() + c.srcX, rowBytes);
  }
  return 1;
}

int wBitmap::merge(wSingleBufferBitmap* destination, int dstX, int dstY, int width, int height,
                   wSingleBufferBitmap* source, int srcX, int srcY, Merger& functor) {
  if (!hasBuffer(destination) || !hasBuffer(source)) return 0;
  Clipped c;
  if (!clipRegion(*destination, dstX, dstY, width, height, *source, srcX, srcY, c)) return 0;
  for (int r = 0; r < c.height; ++r) {
    // The coordinates passed are those in the source, after clipping.
    functor(destination->pixels(), (c.dstY + r) * destination->pitch() + c.dstX, source->pixels(),
            (c.srcY + r) * source->pitch() + c.srcX, c.width, c.srcX, c.srcY + r);
  }
  return 1;
}

int wBitmap::merge2(wSingleBufferBitmap* destination, int dstX, int dstY, int width, int height,
                    wSingleBufferBitmap* sourceA, wSingleBufferBitmap* sourceB, int srcX, int srcY,
                    Merger2& functor) {
  if (!hasBuffer(destination) || !hasBuffer(sourceA) || !hasBuffer(sourceB)) return 0;
  // Clipping below looks at sourceA only, so equal sizes are what keep sourceB in bounds. Pitches
  // may still differ, hence the separate offsets.
  if (sourceA->width() != sourceB->width() || sourceA->height() != sourceB->height()) return 0;
  Clipped c;
  // An empty region counts as success here, whereas copy and merge return 0.
  if (!clipRegion(*destination, dstX, dstY, width, height, *sourceA, srcX, srcY, c)) return 1;
  for (int r = 0; r < c.height; ++r) {
    const int y = c.srcY + r;
    functor(destination->pixels(), (c.dstY + r) * destination->pitch() + c.dstX, sourceA->pixels(),
            y * sourceA->pitch() + c.srcX, sourceB->pixels(), y * sourceB->pitch() + c.srcX, c.width, c.srcX, y);
  }
  return 1;
}

int wBitmap::render(wSingleBufferBitmap* bitmap, int x, int y, int width, int height, Render& functor) {
  if (!hasBuffer(bitmap)) return 0;
  int64_t left = x, top = y, w = width, h = height;
  if (left < 0) {
    w += left;
    left = 0;
  }
  if (top < 0) {
    h += top;
    top = 0;
  }
  // With x -4 and width 10, left is 0 and w is 6 before this cut to the bitmap's right side.
  w = std::min<int64_t>(w, bitmap->width() - left);
  h = std::min<int64_t>(h, bitmap->height() - top);
  if (w <= 0 || h <= 0) return 0;
  for (int64_t r = top; r < top + h; ++r) {
    const int row = static_cast<int>(r);
    functor(bitmap->pixels(), row * bitmap->pitch() + static_cast<int>(left), static_cast<int>(w),
            static_cast<int>(left), row);
  }
  return 1;
}

}  // namespace bitmap
}  // namespace quillora
