/*
 * Draws into a 32-bit ARGB buffer, composites one buffer onto another and transfers regions to a
 * display target. The operations cut their region to the buffer first and then work row by row, so
 * the inner loops need no bounds checks. Shapes either store a value (fillSpan, fillDisc) or blend
 * a colour through sourceOverFill, while bitmap-to-bitmap work uses the row functions that
 * pixelRows() supplies. The transfers share validTarget and clipTransfer, which have to succeed
 * before any row address is formed.
 */
#include "platform/bitmap/wBitmap32.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/Log.h"
#include "platform/bitmap/BackgroundSpans.h"
#include "platform/bitmap/DiscScan.h"
#include "platform/bitmap/PixelRows.h"
#include "platform/bitmap/ScanMath.h"
#include "platform/bitmap/SourceOver.h"

namespace quillora {
namespace bitmap {
namespace {

constexpr char kCategory[] = "QX:Bitmap";
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// An empty or reversed span is dropped here, so callers may pass bounds that clipping has moved
// past each other. DrawCursor depends on this.
void fillSpan(uint32_t* row, int32_t from, int32_t to, uint32_t value) {
  if (from < to) std::fill(row + from, row + to, value);
}

// A transfer region cut to the source bitmap and the display target.
struct Transfer {
  // left and top are in the source, dstX and dstY in the target; width and height apply to both.
  // After a successful clipTransfer the positions are not negative and both sizes are positive.
  int32_t left, top, width, height, dstX, dstY;
};

// The stride is in bytes, so dividing by 4 gives the pixels a row can hold; a row shorter than the
// width would let writes run into the next one.
bool validTarget(const DisplayTarget& target) {
  return target.bits && target.bitsPerPixel == 32 && target.width > 0 && target.height > 0 &&
         target.stride / 4 >= target.width;
}

// Moves the start on one side whenever the other side's start is negative, so the same source
// pixel still meets the same target pixel. With left -10 and dstX 5 the copy starts at source
// column 0 and target column 15; with left 0 and dstX -20 it starts at source column 20 and target
// column 0. out is written only when something is left.
bool clipTransfer(int left, int top, int right, int bottom, int32_t sourceWidth, int32_t sourceHeight,
                  const DisplayTarget& target, int dstX, int dstY, Transfer& out) {
  // 64-bit arithmetic keeps the shifts and differences of extreme int arguments from overflowing;
  // the results fit 32 bits again once they are cut to both pictures.
  int64_t l = left, t = top, dx = dstX, dy = dstY;
  if (l < 0) {
    dx -= l;
    l = 0;
  }
  if (t < 0) {
    dy -= t;
    t = 0;
  }
  // This step can only raise l, so the source start made non-negative above stays so.
  if (dx < 0) {
    l -= dx;
    dx = 0;
  }
  if (dy < 0) {
    t -= dy;
    dy = 0;
  }
  // The nearer far edge decides: with right 100, a source 80 wide, l 20, a target 50 wide and dx
  // 0, the width is min(60, 50) = 50.
  const int64_t w = std::min<int64_t>(std::min<int64_t>(right, sourceWidth) - l, target.width - dx);
  const int64_t h = std::min<int64_t>(std::min<int64_t>(bottom, sourceHeight) - t, target.height - dy);
  if (w <= 0 || h <= 0) return false;
  out = {static_cast<int32_t>(l), static_cast<int32_t>(t), static_cast<int32_t>(w),
         static_cast<int32_t>(h), static_cast<int32_t>(dx), static_cast<int32_t>(dy)};
  return true;
}

}  // namespace

wBitmap32::wBitmap32() : wSingleBufferBitmap(32) {}

Ptr<wBitmap32> wBitmap32::create(int width, int height) {
  Ptr<wBitmap32> bitmap(new wBitmap32());
  if (!bitmap->allocate(width, height, 1)) return nullptr;
  return bitmap;
}

int wBitmap32::FillRect(int x, int y, int width, int height, DWORD value) {
  if (!pixels_) return 0;
  int32_t left, top, right, bottom;
  // A rectangle with nothing to fill still counts as success; 0 is kept for a missing buffer.
  if (!normaliseRect(x, y, width, height, width_, height_, left, top, right, bottom)) return 1;
  for (int32_t r = top; r < bottom; ++r) fillSpan(row(r), left, right, value);
  return 1;
}

int wBitmap32::FillCircle(float cx, float cy, float radius, DWORD value, IRect* clip) {
  if (!pixels_) {
    logError(QX_HERE, kCategory, "FillCircle 32");
    return 0;
  }
  fillDisc(row(0), pitch_, width_, height_, cx, cy, radius, static_cast<uint32_t>(value), clip);
  return 1;
}

// Solves the circle for each row: at vertical distance dy the disc reaches sqrt(radius² - dy²) to
// either side of cx. The same sum with radius - 1 gives the inner part, and what lies between the
// two is painted white.
int wBitmap32::DrawCursor(float cx, float cy, float radius, DWORD value, IRect* area) {
  if (!pixels_) {
    logError(QX_HERE, kCategory, "DrawCursor 32");
    return 0;
  }
  int32_t y0 = std::max(ceilToInt(cy - radius), 0);
  int32_t y1 = std::min(ceilToInt(cy + radius), height_);
  int32_t lo = 0;
  int32_t hi = width_;
  // area is input and output at once: its sides narrow the scan here, its top and bottom are
  // overwritten straight away, and left and right follow after the loop, once the row extents are
  // known.
  if (area) {
    y0 = std::max(y0, area->top);
    y1 = std::min(y1, area->bottom);
    area->top = y0;
    area->bottom = y1;
    lo = area->left >= 1 ? area->left : 0;
    hi = std::min(area->right, width_);
  }
  const float outer2 = radius * radius;
  const float innerRadius = radius - 1.0f;
  const float inner2 = innerRadius * innerRadius;
  bool anyRow = false;
  int32_t smallestStart = 0;
  int32_t largestEnd = 0;
  for (int32_t y = y0; y < y1; ++y) {
    const float dy = static_cast<float>(y) - cy;
    const float dy2 = dy * dy;
    const float ho = std::sqrt(outer2 - dy2);
    const int32_t s = std::max(ceilToInt(cx - ho), lo);
    const int32_t e = std::min(ceilToInt(cx + ho), hi);
    smallestStart = anyRow ? std::min(smallestStart, s) : s;
    largestEnd = anyRow ? std::max(largestEnd, e) : e;
    anyRow = true;
    uint32_t* line = row(y);
    if (inner2 - dy2 < 0.0f) {  // beyond the inner disc: rim only
      fillSpan(line, s, e, kWhite);
      continue;
    }
    const float hiIn = std::sqrt(inner2 - dy2);
    // With centre (10, 10) and radius 3, row 10 has s = 7, e = 13, k = 8 and l = 12: column 7 is
    // white, 8 to 11 take value, 12 is white. Clipping on the left can put s beyond k or l, hence
    // the max calls below, which keep a later span from starting before s.
    const int32_t k = std::min(ceilToInt(cx - hiIn), e);
    const int32_t l = std::min(ceilToInt(cx + hiIn), e);
    fillSpan(line, s, k, kWhite);
    fillSpan(line, std::max(s, k), l, value);
    fillSpan(line, std::max({s, k, l}), e, kWhite);
  }
  if (area) {
    // Without a row the box is left reversed, with its left side beyond its right, so it holds no
    // column.
    area->left = anyRow ? smallestStart : width_ + 1;
    area->right = anyRow ? largestEnd : -1;
  }
  return 1;
}

// Blends instead of storing as FillCircle does, so drawing the same disc twice with a translucent
// colour makes it denser. The caller's box is cut to the bitmap once, then each row's span is cut
// to that.
int wBitmap32::DrawCircle(DWORD colour, wBitmap32* bitmap, float cx, float cy, float radius, int left, int top,
                          int right, int bottom) {
  if (!bitmap || !bitmap->pixels_) {
    logError(QX_HERE, kCategory, "DrawCircle 32");
    return 0;
  }
  const DiscScan disc(cx, cy, radius);
  const int32_t y0 = std::max({disc.firstRow(), 0, static_cast<int32_t>(top)});
  const int32_t y1 = std::min({disc.endRow(), bitmap->height_, static_cast<int32_t>(bottom)});
  const int32_t xl = std::max(static_cast<int32_t>(left), 0);
  const int32_t xr = std::min(static_cast<int32_t>(right), bitmap->width_);
  for (int32_t y = y0; y < y1; ++y) {
    int32_t s, e;
    disc.span(disc.dy2(y), s, e);
    s = std::max(s, xl);
    e = std::min(e, xr);
    if (s < e) sourceOverFill(bitmap->row(y) + s, colour, e - s);
  }
  return 1;
}

int wBitmap32::blendRect(DWORD colour, int x, int y, int width, int height) {
  if (!pixels_) return 0;
  int32_t left, top, right, bottom;
  if (!normaliseRect(x, y, width, height, width_, height_, left, top, right, bottom)) return 1;
  for (int32_t r = top; r < bottom; ++r) sourceOverFill(row(r) + left, colour, right - left);
  return 1;
}

// sourcePitch counts pixels, not bytes, and the row offset is computed as ptrdiff_t so that large
// pictures do not overflow an int. The source must not overlap the rows written, since memcpy does
// not allow it.
void wBitmap32::copyPixels(int rows, int width, const uint32_t* source, int sourcePitch) {
  if (!pixels_ || !source) return;
  rows = std::min(rows, static_cast<int>(height_));
  width = std::min(width, static_cast<int>(width_));
  if (rows <= 0 || width <= 0) return;
  for (int r = 0; r < rows; ++r) {
    std::memcpy(row(r), source + static_cast<ptrdiff_t>(r) * sourcePitch, static_cast<size_t>(width) * 4);
  }
}

void wBitmap32::copyPixelsFlipped(int rows, int sourcePitch, int width, const uint32_t* source, BOOL opaque) {
  if (!pixels_ || !source) return;
  rows = std::min(rows, static_cast<int>(height_));
  width = std::min(width, static_cast<int>(width_));
  if (rows <= 0 || width <= 0) return;
  for (int r = 0; r < rows; ++r) {
    const uint32_t* from = source + static_cast<ptrdiff_t>(r) * sourcePitch;
    // rows has already been cut, and the flip uses the cut number: 10 rows into a bitmap 8 high
    // put source row 0 in row 7 and source row 7 in row 0, and source rows 8 and 9 are not read.
    uint32_t* to = row(rows - 1 - r);
    if (opaque) {
      for (int x = 0; x < width; ++x) to[x] = from[x] | 0xFF000000u;
    } else {
      std::memcpy(to, from, static_cast<size_t>(width) * 4);
    }
  }
}

int wBitmap32::drawOver(wBitmap32* source, wBitmap32* destination, int dstX, int dstY, int width, int height,
                        int srcX, int srcY) {
  class Over : public Merger {
   public:
    void operator()(uint8_t* dstData, int dstOffset, uint8_t* srcData, int srcOffset, int count, int, int) override {
      // The offsets are element indices, so the cast has to come before the addition; added to the
      // byte pointer they would advance a quarter of the distance.
      rows_.sourceOver(reinterpret_cast<uint32_t*>(dstData) + dstOffset,
                       reinterpret_cast<const uint32_t*>(srcData) + srcOffset, count);
    }

   private:
    // Fetched once per call of drawOver, not once per row span.
    const PixelRows& rows_ = pixelRows();
  } over;
  return merge(destination, dstX, dstY, width, height, source, srcX, srcY, over);
}

int wBitmap32::drawOverOpaque(wBitmap32* source, wBitmap32* destination, int dstX, int dstY, int width,
                              int height, int srcX, int srcY) {
  class OverOpaque : public Merger {
   public:
    void operator()(uint8_t* dstData, int dstOffset, uint8_t* srcData, int srcOffset, int count, int, int) override {
      // Over opaque pixels a clear source changes nothing: its spans leave the paper unread.
      rows_.sourceOverOpaque(reinterpret_cast<uint32_t*>(dstData) + dstOffset,
                             reinterpret_cast<const uint32_t*>(srcData) + srcOffset, count);
    }

   private:
    const PixelRows& rows_ = pixelRows();
  } over;
  return merge(destination, dstX, dstY, width, height, source, srcX, srcY, over);
}

int wBitmap32::drawToVkBitmap(int left, int top, int right, int bottom, const DisplayTarget& target, int dstX,
                              int dstY, DWORD colour) const {
  // Only a value of exactly 0 selects the plain transfer: 0x00FFFFFF, though its alpha is 0, still
  // goes over the colour.
  if (colour != 0) {
    drawToVkBitmapOver(left, top, right, bottom, target, dstX, dstY, colour);
    return 0;
  }
  Transfer t;
  if (!pixels_ || !validTarget(target) ||
      !clipTransfer(left, top, right, bottom, width_, height_, target, dstX, dstY, t)) {
    return 0;
  }
  const PixelRows& rows = pixelRows();
  for (int32_t i = 0; i < t.height; ++i) {
    rows.premultiply(target.row(t.dstY + i) + t.dstX, row(t.top + i) + t.left, t.width);
  }
  return 0;
}

int wBitmap32::drawToVkBitmapOver(int left, int top, int right, int bottom, const DisplayTarget& target, int dstX,
                                  int dstY, DWORD colour) const {
  if (!pixels_ || !validTarget(target)) return 0;
  Transfer t;
  // A region that misses either picture draws nothing but returns 1, because the target itself was
  // valid.
  if (!clipTransfer(left, top, right, bottom, width_, height_, target, dstX, dstY, t)) return 1;
  const PixelRows& rows = pixelRows();
  for (int32_t i = 0; i < t.height; ++i) {
    rows.overColour(target.row(t.dstY + i) + t.dstX, row(t.top + i) + t.left, t.width, colour);
  }
  return 1;
}

int wBitmap32::drawToVkBitmapWithBackground(int left, int top, int right, int bottom, const DisplayTarget& target,
                                            int dstX, int dstY, wBitmap32* background, BackgroundSpans* spans) const {
  if (!pixels_ || !validTarget(target)) return 0;
  // The background is read at this bitmap's coordinates, so it must cover all of them.
  if (!background || !background->pixels_ || background->width_ < width_ || background->height_ < height_) {
    return 0;
  }
  Transfer t;
  if (!clipTransfer(left, top, right, bottom, width_, height_, target, dstX, dstY, t)) return 1;
  // A large transfer reads two pictures and writes a third: written through the caches,
  // the third would push the other two out of them.
  constexpr int64_t kStreamedBytes = int64_t{4} << 20;
  const PixelRows& rows = pixelRows();
  // The limit is 4 MiB of target pixels: 1024 x 1024 x 4 bytes just reaches it, one row less does
  // not. The product is formed in 64 bits.
  const bool streamed = int64_t{t.width} * t.height * 4 >= kStreamedBytes;
  const auto overBackground = streamed ? rows.overBackgroundStreamed : rows.overBackground;
  if (spans) {
    // The fit comes before the first row because transferRow is given target positions, and what
    // the spans know must belong to this target size and background.
    spans->fit(target.width, target.height, background);
    for (int32_t i = 0; i < t.height; ++i) {
      spans->transferRow(t.dstY + i, t.dstX, target.row(t.dstY + i) + t.dstX, row(t.top + i) + t.left,
                         background->row(t.top + i) + t.left, t.width, rows.overBackground, rows.overBackgroundHeld,
                         streamed ? rows.overBackgroundHeldStreamed : rows.overBackgroundHeld);
    }
    return 1;
  }
  for (int32_t i = 0; i < t.height; ++i) {
    // The background is addressed with the source's row and column, not the target's, so moving
    // dstX or dstY moves the picture and its background together.
    overBackground(target.row(t.dstY + i) + t.dstX, row(t.top + i) + t.left, background->row(t.top + i) + t.left,
                   t.width);
  }
  return 1;
}

}  // namespace bitmap
}  // namespace quillora
