/*
 * Fills and copies into the rows of an 8-bit mask, and tests discs and thick line segments for
 * emptiness. Both kinds of test turn the shape into one half-open column span per row, through
 * DiscScan or through LineRectangle and its QuadrilateralScan, and hand the span to allZero or
 * eraseAndCheck. The read-only tests stop at the first set byte or misfit; the erasing ones clamp
 * to the bitmap and run through the remaining rows, carrying the verdict in a flag.
 */
#include "platform/bitmap/wBitmap8.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/Log.h"
#include "platform/bitmap/DiscScan.h"
#include "platform/bitmap/QuadrilateralScan.h"
#include "platform/bitmap/ScanMath.h"

namespace quillora {
namespace bitmap {
namespace {

constexpr char kTestCategory[] = "QX:Bitmap8";

// True when no byte of [from, to) is set.
bool allZero(const uint8_t* line, int32_t from, int32_t to) {
  // ORs the whole span together without an early exit; an empty or reversed span yields true.
  uint8_t any = 0;
  for (int32_t x = from; x < to; ++x) any |= line[x];
  return any == 0;
}

// Clears [from, to); true when every byte was 0 already.
bool eraseAndCheck(uint8_t* line, int32_t from, int32_t to) {
  // Must come first: a reversed span would turn into a huge size_t in memset.
  if (from >= to) return true;
  const bool empty = allZero(line, from, to);
  if (!empty) std::memset(line + from, 0, static_cast<size_t>(to - from));
  return empty;
}

// The rectangle of halfWidth around the segment, without end caps, its end points first
// ordered by x. No corners for a segment of length 0, nor for one whose length is not
// finite (a shape no bitmap holds).
struct LineRectangle {
  bool zeroLength = false;
  bool finite = true;
  float corners[8] = {};

  LineRectangle(float x0, float y0, float x1, float y1, float halfWidth) {
    // Ordering the ends by x makes a segment and its reverse give the same corners, unless both x
    // are equal, when nothing is swapped.
    if (x1 < x0) {
      std::swap(x0, x1);
      std::swap(y0, y1);
    }
    const float dx = x1 - x0;
    const float dy = y1 - y0;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length <= 0.0f) {
      zeroLength = true;
      return;
    }
    // A NaN coordinate also lands here, because it fails the <= 0 comparison above; so does a span
    // whose squares overflow to infinity.
    if (!std::isfinite(length)) {
      finite = false;
      return;
    }
    const float ux = dx / length;
    const float uy = dy / length;
    // n = (-u.y, u.x); corners P0 + h n, P0 - h n, P1 - h n, P1 + h n.
    const float hx = halfWidth * -uy;
    const float hy = halfWidth * ux;
    const float c[8] = {x0 + hx, y0 + hy, x0 - hx, y0 - hy, x1 - hx, y1 - hy, x1 + hx, y1 + hy};
    std::copy(c, c + 8, corners);
  }

  QuadrilateralScan scan() const {
    return QuadrilateralScan(corners[0], corners[1], corners[2], corners[3], corners[4], corners[5], corners[6],
                             corners[7]);
  }
};

}  // namespace

wBitmap8::wBitmap8() : wSingleBufferBitmap(8) {}

Ptr<wBitmap8> wBitmap8::create(int width, int height) {
  Ptr<wBitmap8> bitmap(new wBitmap8());
  if (!bitmap->allocate(width, height, 4)) return nullptr;
  return bitmap;
}

int wBitmap8::FillRect(int x, int y, int width, int height, DWORD value) {
  if (!drawable()) return 0;
  int32_t left, top, right, bottom;
  // A rectangle with nothing to fill still returns 1; 0 is kept for a missing buffer.
  if (!normaliseRect(x, y, width, height, width_, height_, left, top, right, bottom)) return 1;
  for (int32_t r = top; r < bottom; ++r) {
    std::memset(row(r) + left, static_cast<uint8_t>(value), static_cast<size_t>(right - left));
  }
  return 1;
}

int wBitmap8::FillCircle(float cx, float cy, float radius, DWORD value, IRect* clip) {
  if (!drawable()) return 0;
  fillDisc(pixels_, pitch_, width_, height_, cx, cy, radius, static_cast<uint8_t>(value), clip);
  return 1;
}

void wBitmap8::copyTile64(const uint8_t* tile) {
  if (!drawable() || !tile) return;
  const int32_t rows = std::min(height_, 64);
  const int32_t columns = std::min(width_, 64);
  for (int32_t i = 0; i < rows; ++i) {
    // With height 40, tile row 0 lands in row 39 and tile row 39 in row 0, while tile rows 40 to
    // 63 are not read. The source step stays 64 even when fewer columns are copied.
    std::memcpy(row(rows - 1 - i), tile + static_cast<ptrdiff_t>(i) * 64, static_cast<size_t>(columns));
  }
}

bool wBitmap8::checkEmptyCircle(float cx, float cy, float r) {
  if (!drawable()) {
    logError(QX_HERE, kTestCategory, "checkEmptyCircle");
    return false;
  }
  const DiscScan disc(cx, cy, r);
  // The end columns are exclusive, so cx = 5 and r = 5 give 0 to 10 and still fit a width of 10.
  if (disc.firstRow() < 0 || disc.endRow() > height_ || ceilToInt(cx - r) < 0 || ceilToInt(cx + r) > width_) {
    return false;
  }
  for (int32_t y = disc.firstRow(); y < disc.endRow(); ++y) {
    int32_t s, e;
    disc.span(disc.dy2(y), s, e);
    if (s >= e) continue;
    // Within the box by the rules; checked all the same so that no rounding can read
    // outside the buffer.
    if (s < 0 || e > width_) return false;
    if (!allZero(row(y), s, e)) return false;
  }
  return true;
}

bool wBitmap8::checkEmptyCircleAndErase(float cx, float cy, float r) {
  if (!drawable()) {
    logError(QX_HERE, kTestCategory, "checkEmptyCircleAndErase");
    return false;
  }
  const DiscScan disc(cx, cy, r);
  // A disc reaching past the top or bottom is already not empty, yet its rows inside the bitmap
  // are still erased below.
  bool empty = disc.firstRow() >= 0 && disc.endRow() <= height_;
  const int32_t first = std::max(disc.firstRow(), 0);
  const int32_t end = std::min(disc.endRow(), height_);
  for (int32_t y = first; y < end; ++y) {
    int32_t s, e;
    disc.span(disc.dy2(y), s, e);
    if (s >= e) continue;
    if (s < 0 || e > width_) empty = false;
    // Clamp only after the misfit test above, which needs the raw span. A span wholly to the left,
    // such as -8 to -3, becomes 0 to -3, which eraseAndCheck leaves alone.
    s = std::max(s, 0);
    e = std::min(e, width_);
    // The call stands first in the condition so that erasing goes on after empty has turned false.
    if (!eraseAndCheck(row(y), s, e)) empty = false;
  }
  return empty;
}

bool wBitmap8::checkEmptyLine(float x0, float y0, float x1, float y1, float halfWidth) {
  // A bitmap without buffer cannot say: answer "not empty", so that nothing is dropped.
  if (!(halfWidth >= 0.0f) || !drawable()) {
    logError(QX_HERE, kTestCategory, "checkEmptyLine");
    return false;
  }
  const LineRectangle rect(x0, y0, x1, y1, halfWidth);
  // Both flags must be tested before scan(), since the corners are still all 0 when either is set.
  if (rect.zeroLength) return true;
  if (!rect.finite) return false;
  const QuadrilateralScan quad = rect.scan();
  if (quad.firstRow() < 0 || quad.endRow() > height_) return false;
  for (int32_t y = quad.firstRow(); y < quad.endRow(); ++y) {
    int32_t s, e;
    // s and e start uninitialised, so they are compared only once boundaries has returned true.
    if (!quad.boundaries(y, s, e) || s >= e) continue;
    if (s < 0 || e > width_) return false;
    if (!allZero(row(y), s, e)) return false;
  }
  return true;
}

bool wBitmap8::checkEmptyLineAndErase(float x0, float y0, float x1, float y1, float halfWidth) {
  // The negated comparison also catches a NaN halfWidth; nothing is erased in that case.
  if (!(halfWidth >= 0.0f) || !drawable()) {
    logError(QX_HERE, kTestCategory, "checkEmptyLineAndErase");
    return false;
  }
  const LineRectangle rect(x0, y0, x1, y1, halfWidth);
  if (rect.zeroLength) return true;
  if (!rect.finite) return false;
  const QuadrilateralScan quad = rect.scan();
  bool empty = quad.firstRow() >= 0 && quad.endRow() <= height_;
  const int32_t first = std::max(quad.firstRow(), 0);
  const int32_t end = std::min(quad.endRow(), height_);
  for (int32_t y = first; y < end; ++y) {
    int32_t s, e;
    if (!quad.boundaries(y, s, e) || s >= e) continue;
    if (s < 0 || e > width_) empty = false;
    s = std::max(s, 0);
    e = std::min(e, width_);
    if (!eraseAndCheck(row(y), s, e)) empty = false;
  }
  // Describes the pixels as they were before the erase, so repeating the call on a line that fits
  // returns true.
  return empty;
}

}  // namespace bitmap
}  // namespace quillora
