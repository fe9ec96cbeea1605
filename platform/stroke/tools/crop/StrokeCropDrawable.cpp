// The crop tool's overlay: the view dimmed outside the rectangle, the rectangle's frame
// carrying the select tool's dashes.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/bitmap/ScanMath.h"
#include "platform/bitmap/wBitmap.h"
#include "platform/stroke/tools/select/SelectPaint.h"
#include "platform/stroke/tools/crop/StrokeCrop.h"

namespace quillora {
namespace stroke {
namespace {

// The rectangle in view pixels: rows top < y < bottom and columns left <= x < right are
// kept; the frame is the ring of pixels just outside them.
struct Rectangle {
  // While false, both tests below fail for every pixel, which leaves the whole area dimmed and
  // without dashes.
  bool shown;
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;

  bool keeps(int32_t x, int32_t y) const { return shown && y > top && y < bottom && x >= left && x < right; }
  // With left 10, right 50, top 30 and bottom 80, the ring is columns 9 and 50 and rows 30 and 80,
  // around kept columns 10 to 49 and rows 31 to 79.
  bool frames(int32_t x, int32_t y) const {
    if (!shown) return false;
    if ((y == top || y == bottom) && x >= left - 1 && x <= right) return true;
    return (x == left - 1 || x == right) && y > top && y < bottom;
  }
};

class OverlayRender : public bitmap::wBitmap::Render {
 public:
  OverlayRender(const Rectangle& rectangle, int dx, int dy, int phase)
      : rectangle_(rectangle), dx_(dx), dy_(dy), phase_(phase) {}

  void operator()(uint8_t* data, int offset, int count, int x, int y) override {
    uint32_t* pixels = reinterpret_cast<uint32_t*>(data) + offset;
    // Target coordinates are shifted back to view coordinates, in which the rectangle is given.
    const int32_t viewY = y - dy_;
    for (int i = 0; i < count; ++i) {
      const int32_t viewX = x + i - dx_;
      if (rectangle_.keeps(viewX, viewY)) continue;
      pixels[i] = StrokeCrop::dim(pixels[i]);
      if (!rectangle_.frames(viewX, viewY)) continue;
      // Adding x and y carries the 16-step pattern around the corners unbroken, and each phase
      // step shifts it by one pixel. For x + i = 20, y = 5 and phase 3 the index is 28 & 15 = 12.
      const SelectPaint::Argb& dash = SelectPaint::dash((x + i + y + phase_) & 15);
      SelectPaint::blend(pixels[i], dash.a, dash.r, dash.g, dash.b);
    }
  }

 private:
  // Only a reference: the rectangle must outlive the render call.
  const Rectangle& rectangle_;
  int dx_;
  int dy_;
  int phase_;
};

}  // namespace

uint32_t StrokeCrop::dim(uint32_t pixel) {
  const uint32_t a = pixel >> 24;
  // The mask removes the bit each channel shifts into its neighbour: 0x00FF8040 becomes
  // 0x807F4020.
  if (a == 0) return 0x80000000u | ((pixel >> 1) & 0x7F7F7F);
  // g is the pixel's remaining weight and f the resulting alpha; dividing by f keeps the colours
  // unpremultiplied. Alpha 255 gives g 127 and f 255, so a channel of 200 becomes 99. f is at
  // least 128, so the division cannot fail.
  const uint32_t g = a - a * 128 / 255;
  const uint32_t f = g + 128;
  const uint32_t r = (pixel >> 16 & 0xFF) * g / f;
  const uint32_t gr = (pixel >> 8 & 0xFF) * g / f;
  const uint32_t b = (pixel & 0xFF) * g / f;
  return f << 24 | r << 16 | gr << 8 | b;
}

StrokeCrop::Drawable::Drawable(int32_t width, int32_t height, StrokeCrop& owner)
    : width_(width), height_(height), owner_(owner) {}

void StrokeCrop::Drawable::modeRectangleDraw(bitmap::wSingleBufferBitmap* target, const IRect& area, int dx, int dy,
                                             int phase) {
  if (!target || target->bitsPerPixel() != 32 || area.isEmpty()) return;
  Rectangle rectangle{false, -1, -1, -1, -1};
  {
    // One copy serves the whole area, so a corner moved meanwhile by the worker thread cannot tear
    // the rectangle.
    const std::vector<document::QuilloraPoint> c = owner_.corners();
    if (c.size() >= 2) {
      rectangle =
          Rectangle{true, bitmap::truncToInt(std::min(c[0].x, c[1].x)), bitmap::truncToInt(std::min(c[0].y, c[1].y)),
                    bitmap::truncToInt(std::max(c[0].x, c[1].x)), bitmap::truncToInt(std::max(c[0].y, c[1].y))};
    }
  }
  OverlayRender render(rectangle, dx, dy, phase);
  bitmap::wBitmap::render(target, area.left + dx, area.top + dy, area.right - area.left, area.bottom - area.top,
                          render);
}

}  // namespace stroke
}  // namespace quillora
