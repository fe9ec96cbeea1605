/*
 * Draws rectangles, frames, discs, trapezoids, gradients, bitmaps and text into a 32-bit target
 * bitmap. A shape method adds the canvas origin, works out a pixel box and builds a small functor,
 * which paint runs over the box after clipping it to the target. Bitmap methods go through merge
 * and record their box themselves. Both ways grow the same dirty rectangle, by the box before
 * clipping. Text is drawn into a mask by the current font, then blended through that mask, so
 * setFont or setRotatedFont has to come before it. With a null target the drawing methods return
 * without painting.
 */
#include "platform/canvas/Canvas.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/Log.h"
#include "platform/bitmap/ScanMath.h"
#include "platform/bitmap/SourceOver.h"

namespace quillora {
namespace {

using bitmap::ceilToInt;
using bitmap::sourceOver;
using bitmap::sourceOverFill;
using bitmap::truncToInt;
using bitmap::wBitmap;
using bitmap::wBitmap32;

constexpr char kCategory[] = "QX:Canvas";
// Longest text and largest text mask drawn; beyond them a line cannot be shown anyway.
constexpr size_t kMaxTextLength = 1 << 16;
constexpr int64_t kMaxMaskPixels = int64_t{1} << 24;

// A colour word carries its alpha in the top byte: 0x80102030 splits into rgb 0x102030 and alpha
// 128.
uint32_t rgbOf(DWORD colour) { return static_cast<uint32_t>(colour) & 0x00FFFFFFu; }
uint32_t alphaOf(DWORD colour) { return static_cast<uint32_t>(colour) >> 24; }
uint32_t channel(uint32_t pixel, int shift) { return (pixel >> shift) & 0xFFu; }

// floor(coverage * alpha), cut to 0..255.
uint32_t coverageAlpha(float coverage, uint32_t alpha) {
  // The result is shifted into the top byte of a pixel, so it has to fit eight bits. Coverage 0.5
  // of alpha 255 is 127.5 and becomes 127.
  return static_cast<uint32_t>(bitmap::clampInt(truncToInt(coverage * static_cast<float>(alpha)), 0, 255));
}

// rgb must have a clear top byte, or its bits would mix with the alpha; rgbOf sees to that.
void blend(uint32_t& pixel, uint32_t rgb, uint32_t alpha) { pixel = sourceOver((alpha << 24) | rgb, pixel); }

// A box in target coordinates, wide enough that no sum of a coordinate and the origin
// can overflow.
struct Box {
  int64_t left, top, right, bottom;
};

// Pins a 64-bit coordinate to the nearest 32-bit value instead of wrapping, so a huge box stays
// huge and does not turn inside out.
int32_t saturate(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// offset is the element index of pixel (x, y), so taking x off gives the element of column 0.
// Callers can then index the row by target column.
uint32_t* rowStart(uint8_t* data, int offset, int x) { return reinterpret_cast<uint32_t*>(data) + (offset - x); }

// Weight of row y of a rectangle from top to bottom; the first rule that applies wins.
float rowWeight(float top, float bottom, int y) {
  const float fy = static_cast<float>(y);
  // A top of 2.25 leaves row 2 with 1 - 0.25 = 0.75. At the other end a bottom of 5.5 gives row 5
  // the weight 1 - (5 - 4.5) = 0.5.
  if (top > fy) return 1.0f - (top - fy);
  if (fy > bottom - 1.0f) return 1.0f - (fy - (bottom - 1.0f));
  return 1.0f;
}

// One row of the anti-aliased rectangle over the columns [from, to) of row: partial
// coverage left of left, weight up to right - 1, then falling; the row ends at the first
// negative coverage on the right.
void rectangleRow(uint32_t* row, int32_t from, int32_t to, float left, float right, float weight, uint32_t rgb,
                  uint32_t alpha) {
  int32_t x = from;
  for (; x < to && static_cast<float>(x) < left; ++x) {
    // The horizontal shortfall is taken off the row's weight, so a corner loses both parts: weight
    // 0.75 with left 1.5 gives column 1 a coverage of 0.75 - 0.5 = 0.25. Columns further left go
    // negative and are skipped.
    const float c = weight - (left - static_cast<float>(x));
    if (c >= 0.0f) blend(row[x], rgb, coverageAlpha(c, alpha));
  }
  const float innerRight = right - 1.0f;
  const int32_t run = x;
  while (x < to && static_cast<float>(x) < innerRight) ++x;
  // Columns wholly inside share one coverage, so they are composited as a single run rather than
  // pixel by pixel.
  if (x > run) sourceOverFill(row + run, (coverageAlpha(weight, alpha) << 24) | rgb, x - run);
  for (; x < to; ++x) {
    // With right 5.5 and weight 1, innerRight is 4.5 and column 5 gets 1 - 0.5 = 0.5. Coverage
    // drops by one with each column, so after the first negative one nothing is left to draw.
    const float c = weight - (static_cast<float>(x) - innerRight);
    if (c < 0.0f) break;
    blend(row[x], rgb, coverageAlpha(c, alpha));
  }
}

class RectangleRender : public wBitmap::Render {
 public:
  RectangleRender(float left, float top, float right, float bottom, DWORD colour)
      : left_(left), top_(top), right_(right), bottom_(bottom), rgb_(rgbOf(colour)), alpha_(alphaOf(colour)) {}

  void operator()(uint8_t* data, int offset, int count, int x, int y) override {
    const float weight = rowWeight(top_, bottom_, y);
    // Rows a whole pixel or more outside the rectangle have no coverage and are left untouched.
    if (weight <= 0.0f) return;
    rectangleRow(rowStart(data, offset, x), x, x + count, left_, right_, weight, rgb_, alpha_);
  }

 private:
  float left_, top_, right_, bottom_;
  uint32_t rgb_, alpha_;
};

// The frame: rows beyond the band's inner edges follow the rectangle rule; the rows
// between carry the left and right bands, with the inner weight h of a row that the
// inner edge cuts.
class FrameRender : public wBitmap::Render {
 public:
  FrameRender(float left, float top, float right, float bottom, float width, DWORD colour)
      : left_(left),
        top_(top),
        right_(right),
        bottom_(bottom),
        width_(width),
        rgb_(rgbOf(colour)),
        alpha_(alphaOf(colour)) {}

  void operator()(uint8_t* data, int offset, int count, int x, int y) override {
    uint32_t* row = rowStart(data, offset, x);
    const float fy = static_cast<float>(y);
    if (fy < top_ || fy > bottom_ - 1.0f) {
      const float weight = rowWeight(top_, bottom_, y);
      if (weight > 0.0f) rectangleRow(row, x, x + count, left_, right_, weight, rgb_, alpha_);
      return;
    }
    const float topInner = (top_ + width_) - 1.0f;
    const float bottomInner = bottom_ - width_;
    // Rows wholly inside the top or bottom band are solid from side to side, so they are drawn as
    // rectangle rows of full weight. With top 0 and width 2.5, topInner is 1.5 and rows 0 and 1
    // qualify.
    if (fy <= topInner || fy >= bottomInner) {
      rectangleRow(row, x, x + count, left_, right_, 1.0f, rgb_, alpha_);
      return;
    }
    float h = 0.0f;
    if (fy < top_ + width_) {
      // A fractional width makes the band's inner edge cut one row: with top 0 and width 2.5, row
      // 2 gets h = 1 - (2 - 1.5) = 0.5. Rows clear of both bands keep h at 0.
      h = 1.0f - (fy - topInner);
    } else if (fy > (bottom_ - 1.0f) - width_) {
      h = 1.0f - (bottomInner - fy);
    }
    bandRow(row, x, x + count, h);
  }

 private:
  // Walks the columns from left to right through outer edge, solid band, inner edge, interior, and
  // the same in reverse. The tests run in ascending order and each relies on the ones before it
  // having failed, so they cannot be reordered freely.
  void bandRow(uint32_t* row, int32_t from, int32_t to, float h) const {
    const float leftInner = (left_ + width_) - 1.0f;
    const float leftEdge = left_ + width_;
    const float rightInner = (right_ - 1.0f) - width_;
    const float rightEdge = right_ - width_;
    const float rightOuter = right_ - 1.0f;
    for (int32_t x = from; x < to; ++x) {
      const float fx = static_cast<float>(x);
      float c;
      if (fx < left_) {
        c = 1.0f - (left_ - fx);
      } else if (fx <= leftInner) {
        c = 1.0f;
      } else if (fx <= leftEdge) {
        // Where a side band's inner edge meets a row that is itself partly covered, the larger
        // coverage counts; adding the two would darken the inner corner. With left 0 and width
        // 2.5, column 2 has 0.5 from the side.
        c = std::max(h, 1.0f - (fx - leftInner));
      } else if (fx < rightInner) {
        c = h;
      } else if (fx < rightEdge) {
        c = std::max(h, 1.0f - (rightEdge - fx));
      } else if (fx < rightOuter) {
        c = 1.0f;
      } else {
        c = 1.0f - (fx - rightOuter);
        // Past the right edge coverage falls further with each column, so the rest of the row can
        // be left out.
        if (c < 0.0f) break;
      }
      if (c >= 0.0f) blend(row[x], rgb_, coverageAlpha(c, alpha_));
    }
  }

  float left_, top_, right_, bottom_, width_;
  uint32_t rgb_, alpha_;
};

// Rows of a disc with integer centre and radius: half-width trunc(sqrt(r^2 - dy^2)),
// pixels cx - h <= x < cx + h, composited at the colour's alpha.
class DiscRender : public wBitmap::Render {
 public:
  DiscRender(int64_t cx, int64_t cy, int64_t radius, DWORD colour)
      : cx_(cx), cy_(cy), radius_(radius), colour_(static_cast<uint32_t>(colour)) {}

  void operator()(uint8_t* data, int offset, int count, int x, int y) override {
    const int64_t dy = y - cy_;
    // Rows beyond the radius stop here, which also keeps the value under the square root from
    // going negative.
    if (radius_ < 0 || dy > radius_ || -dy > radius_) return;
    const float rest = static_cast<float>(radius_ * radius_ - dy * dy);
    // Radius 5 at dy 3 gives sqrt(25 - 9) = 4, so columns cx - 4 to cx + 3 are filled. At dy 5 the
    // half-width is 0 and the row stays empty.
    const int64_t h = truncToInt(std::sqrt(rest));
    const int64_t from = std::max<int64_t>(cx_ - h, x);
    const int64_t to = std::min<int64_t>(cx_ + h, int64_t{x} + count);
    if (from < to) sourceOverFill(rowStart(data, offset, x) + from, colour_, static_cast<int>(to - from));
  }

 private:
  int64_t cx_, cy_, radius_;
  uint32_t colour_;
};

// Fills the rows of a shape with a slanted left side and a vertical right side. Pixels are
// overwritten with the whole colour word, alpha byte included, and not composited.
class TrapezoidRender : public wBitmap::Render {
 public:
  TrapezoidRender(int64_t firstRow, float slope, int64_t leftTop, int64_t leftmost, int64_t right, DWORD value)
      : firstRow_(firstRow),
        slope_(slope),
        leftTop_(leftTop),
        leftmost_(leftmost),
        right_(right),
        value_(static_cast<uint32_t>(value)) {}

  void operator()(uint8_t* data, int offset, int count, int x, int y) override {
    const float step = static_cast<float>(y - firstRow_) * slope_;
    // The left edge is measured at the row's distance from the unclipped first row, so clipping at
    // the top does not move the slant. With leftTop 10 and slope -2, row 3 starts at -6 + 10 = 4;
    // leftmost stops it from going further left than the shape.
    const int64_t start = std::max<int64_t>(int64_t{truncToInt(step)} + leftTop_, leftmost_);
    const int64_t from = std::max<int64_t>(start, x);
    const int64_t to = std::min<int64_t>(right_, int64_t{x} + count);
    if (from < to) std::fill(rowStart(data, offset, x) + from, rowStart(data, offset, x) + to, value_);
  }

 private:
  int64_t firstRow_;
  float slope_;
  int64_t leftTop_, leftmost_, right_;
  uint32_t value_;
};

// Gives each row one colour between top and bottom, mixed byte by byte with alpha included, and
// writes it over the old pixels without compositing.
class GradientRender : public wBitmap::Render {
 public:
  GradientRender(int64_t firstRow, int64_t rows, DWORD topColour, DWORD bottomColour)
      : firstRow_(firstRow),
        rows_(rows),
        top_(static_cast<uint32_t>(topColour)),
        bottom_(static_cast<uint32_t>(bottomColour)) {}

  void operator()(uint8_t* data, int offset, int count, int x, int y) override {
    const int64_t i = y - firstRow_;
    uint32_t value = top_;
    // A single row takes the top colour, as rows_ - 1 would be a zero divisor.
    if (rows_ > 1) {
      value = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        const int64_t from = channel(top_, shift);
        const int64_t to = channel(bottom_, shift);
        // Truncates toward zero, also for a falling channel.
        value |= static_cast<uint32_t>(from + i * (to - from) / (rows_ - 1)) << shift;
      }
    }
    uint32_t* row = rowStart(data, offset, x);
    std::fill(row + x, row + x + count, value);
  }

 private:
  int64_t firstRow_, rows_;
  uint32_t top_, bottom_;
};

// The per-pixel rules of the bitmap operations: the source pixel's alpha weighted by
// the call's alpha; a result of 255 replaces the destination pixel, any other is
// composited with source over.
enum class BitmapStyle { kPlain, kGray, kTint, kTwoTints };

class BitmapMerger : public wBitmap::Merger {
 public:
  BitmapMerger(BitmapStyle style, int alpha, DWORD colour1, DWORD colour2)
      : style_(style),
        alpha_(static_cast<uint32_t>(std::clamp(alpha, 0, 255))),
        colour1_(static_cast<uint32_t>(colour1)),
        colour2_(static_cast<uint32_t>(colour2)) {}

  void operator()(uint8_t* dstData, int dstOffset, uint8_t* srcData, int srcOffset, int count, int, int) override {
    uint32_t* dst = reinterpret_cast<uint32_t*>(dstData) + dstOffset;
    const uint32_t* src = reinterpret_cast<const uint32_t*>(srcData) + srcOffset;
    for (int i = 0; i < count; ++i) {
      const uint32_t s = src[i];
      // A source alpha of 128 drawn at alpha 128 gives 16384 / 255 = 64. The value 255 comes out
      // just when both are 255, so the replacing branch is taken for fully opaque pixels alone.
      const uint32_t a = (s >> 24) * alpha_ / 255u;
      const uint32_t rgb = colourOf(s);
      dst[i] = a == 255 ? (0xFF000000u | rgb) : sourceOver((a << 24) | rgb, dst[i]);
    }
  }

 private:
  uint32_t colourOf(uint32_t s) const {
    const uint32_t r = channel(s, 16), g = channel(s, 8), b = channel(s, 0);
    switch (style_) {
      case BitmapStyle::kPlain:
        return s & 0x00FFFFFFu;
      case BitmapStyle::kGray: {
        const uint32_t grey = (r + g + b) / 3;
        return (grey << 16) | (grey << 8) | grey;
      }
      case BitmapStyle::kTint: {
        // Blue serves as the neutral base, and the excess of red or green over it says how much of
        // colour1 to add. With red 200, blue 50 and a colour channel of 102, the result is 50 +
        // 102 * 150 / 255 = 110. It cannot exceed m, so no clamp is needed.
        const uint32_t m = std::max(r, g);
        if (b >= m) return (b << 16) | (b << 8) | b;
        uint32_t out = 0;
        for (int shift = 0; shift < 24; shift += 8) out |= (b + channel(colour1_, shift) * (m - b) / 255u) << shift;
        return out;
      }
      case BitmapStyle::kTwoTints: {
        // Red above blue is the share of colour1, green above blue the share of colour2. A
        // negative difference has to become 0 here, since unsigned subtraction would wrap.
        const uint32_t dr = r > b ? r - b : 0;
        const uint32_t dg = g > b ? g - b : 0;
        if (dr + dg == 0) return (b << 16) | (b << 8) | b;
        uint32_t out = 0;
        for (int shift = 0; shift < 24; shift += 8) {
          // With red and green 255, blue 0 and both colour channels 200, the sum is 102000 / 255 =
          // 400, which the clamp below cuts to 255.
          const uint32_t tinted = b + (dg * channel(colour2_, shift) + dr * channel(colour1_, shift)) / 255u;
          // A yellow part takes both colours: it saturates instead of carrying into the
          // next channel.
          out |= std::min(tinted, 255u) << shift;
        }
        return out;
      }
    }
    return s & 0x00FFFFFFu;
  }

  BitmapStyle style_;
  uint32_t alpha_;
  uint32_t colour1_, colour2_;
};

// Composites a colour through a text mask's blue bytes; mask pixel (0, 0) lies at the
// box's corner (left, top), pixels beyond the mask are left alone.
class MaskRender : public wBitmap::Render {
 public:
  // Keeps a reference to the mask, so the mask has to outlive the functor.
  MaskRender(const bitmap::DisplayTarget& mask, int64_t left, int64_t top, DWORD colour)
      : mask_(mask), left_(left), top_(top), rgb_(rgbOf(colour)), alpha_(alphaOf(colour)) {}

  void operator()(uint8_t* data, int offset, int count, int x, int y) override {
    const int64_t my = y - top_;
    if (my < 0 || my >= mask_.height) return;
    const uint32_t* maskRow = mask_.row(static_cast<int32_t>(my));
    uint32_t* row = rowStart(data, offset, x);
    // Both ends are cut to the mask's own columns, so tx - left_ stays a valid index even when the
    // painted box is wider than the mask.
    const int64_t from = std::max<int64_t>(x, left_);
    const int64_t to = std::min<int64_t>(int64_t{x} + count, left_ + mask_.width);
    for (int64_t tx = from; tx < to; ++tx) {
      const uint32_t coverage = maskRow[tx - left_] & 0xFFu;
      // Coverage scales the colour's alpha: 128 of 255 at alpha 128 blends with 64.
      if (coverage != 0) blend(row[tx], rgb_, coverage * alpha_ / 255u);
    }
  }

 private:
  const bitmap::DisplayTarget& mask_;
  int64_t left_, top_;
  uint32_t rgb_, alpha_;
};

// The box of a w x h box turned by the canvas angle about its corner (0, 0): a point
// (px, py) goes to (px cos + py sin, py cos - px sin), each coordinate truncated.
struct TurnedBox {
  int32_t minX, minY, maxX, maxY;
};

TurnedBox turnedBox(int64_t w, int64_t h, float sinAngle, float cosAngle) {
  // Starting from zeros accounts for the fourth corner, (0, 0), which the turn leaves in place.
  // The minima are therefore never positive, and negating them gives that corner's place inside
  // the box.
  TurnedBox box{0, 0, 0, 0};
  const float corners[3][2] = {
      {static_cast<float>(w), 0.0f}, {0.0f, static_cast<float>(h)}, {static_cast<float>(w), static_cast<float>(h)}};
  for (const auto& p : corners) {
    // A quarter turn (sine 1, cosine 0) of a 100 x 20 box sends its corners to (0, -100), (20, 0)
    // and (20, -100), so the box runs from (0, -100) to (20, 0).
    const int32_t x = truncToInt(p[0] * cosAngle + p[1] * sinAngle);
    const int32_t y = truncToInt(p[1] * cosAngle - p[0] * sinAngle);
    box.minX = std::min(box.minX, x);
    box.maxX = std::max(box.maxX, x);
    box.minY = std::min(box.minY, y);
    box.maxY = std::max(box.maxY, y);
  }
  return box;
}

// Dividing the limit avoids a product that might overflow, and the height test before it rules out
// a zero divisor. A 4096 x 4096 mask just fits. A size that passes also fits 32 bits, which the
// later casts rely on.
bool maskFits(int64_t width, int64_t height) { return width > 0 && height > 0 && width <= kMaxMaskPixels / height; }

}  // namespace

// Either pointer may be null: without a target nothing is drawn, and without a factory no font is
// ever set. Sine 0 and cosine 1 stand for unturned text.
Canvas::Canvas(bitmap::wBitmap32* target, CanvasFontFactory* fonts)
    : target_(target),
      fonts_(fonts),
      originX_(0),
      originY_(0),
      dirty_(IRect::empty()),
      fontHeight_(0),
      sinAngle_(0.0f),
      cosAngle_(1.0f) {}

Canvas::~Canvas() = default;

// Grows the dirty rectangle by a box in target coordinates. Empty or inverted boxes are dropped
// first, so they cannot stretch it. The box is not clipped, so the dirty rectangle may reach
// beyond the bitmap.
void Canvas::touch(int64_t left, int64_t top, int64_t right, int64_t bottom) {
  if (left >= right || top >= bottom) return;
  dirty_.uniteBounds(saturate(left), saturate(top), saturate(right), saturate(bottom));
}

// Common way out for the shape and text methods, which must have checked target_ for null.
// Clipping changes just the region handed on; the functor keeps its unclipped geometry, so a shape
// partly off the bitmap keeps its form.
void Canvas::paint(int64_t left, int64_t top, int64_t right, int64_t bottom, wBitmap::Render& functor) {
  touch(left, top, right, bottom);
  left = std::max<int64_t>(left, 0);
  top = std::max<int64_t>(top, 0);
  right = std::min<int64_t>(right, target_->width());
  bottom = std::min<int64_t>(bottom, target_->height());
  if (left >= right || top >= bottom) return;
  // After clipping, the values lie between 0 and the bitmap's size, so the narrowing casts lose
  // nothing.
  wBitmap::render(target_, static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                  static_cast<int>(bottom - top), functor);
}

void Canvas::drawRect(float left, float top, float right, float bottom, DWORD colour) {
  if (!target_) return;
  const float l = left + static_cast<float>(originX_);
  const float t = top + static_cast<float>(originY_);
  const float r = right + static_cast<float>(originX_);
  const float b = bottom + static_cast<float>(originY_);
  // The box is rounded outwards so that partly covered edge pixels are visited: from 1.5 to 4.25
  // it spans columns 1 to 4, with coverages 0.5, 1, 1 and 0.25. floor matters for negative edges,
  // where truncating -0.5 would give 0 and lose column -1.
  const int64_t x0 = truncToInt(std::floor(l)), y0 = truncToInt(std::floor(t));
  const int64_t x1 = ceilToInt(r), y1 = ceilToInt(b);
  RectangleRender render(l, t, r, b, colour);
  paint(x0, y0, x1, y1, render);
}

void Canvas::drawRoundRect(float left, float top, float right, float bottom, float /*radius*/, DWORD colour,
                           float width, const IRect* clip) {
  if (!target_) return;
  const float l = left + static_cast<float>(originX_);
  const float t = top + static_cast<float>(originY_);
  const float r = right + static_cast<float>(originX_);
  const float b = bottom + static_cast<float>(originY_);
  // A negative width asks for a filled shape: a band as wide as the longer side leaves no
  // interior, so the rows are drawn solid.
  if (width < 0.0f) width = std::max(r - l, b - t);
  int64_t x0 = truncToInt(std::floor(l)), y0 = truncToInt(std::floor(t));
  int64_t x1 = ceilToInt(r), y1 = ceilToInt(b);
  if (clip) {
    // The clip is in canvas coordinates, so it moves with the origin too. It narrows the painted
    // and dirty box alone; the functor still gets the full edges, so no new frame edge appears at
    // the clip.
    x0 = std::max<int64_t>(x0, int64_t{clip->left} + originX_);
    y0 = std::max<int64_t>(y0, int64_t{clip->top} + originY_);
    x1 = std::min<int64_t>(x1, int64_t{clip->right} + originX_);
    y1 = std::min<int64_t>(y1, int64_t{clip->bottom} + originY_);
  }
  FrameRender render(l, t, r, b, width, colour);
  paint(x0, y0, x1, y1, render);
}

void Canvas::fillTrapezoid(int leftTop, int leftBottom, int right, int top, int bottom, DWORD colour) {
  // Refusing an empty height also keeps the slope's divisor above zero.
  if (!target_ || bottom <= top) return;
  // The differences are taken in 64 bits because two extreme ints could overflow. A left side
  // going from 10 to 0 over 5 rows has slope -2.
  const float slope = static_cast<float>(int64_t{leftBottom} - leftTop) / static_cast<float>(int64_t{bottom} - top);
  const int64_t leftmost = int64_t{std::min(leftTop, leftBottom)} + originX_;
  const int64_t x1 = int64_t{right} + originX_;
  const int64_t y0 = int64_t{top} + originY_;
  const int64_t y1 = int64_t{bottom} + originY_;
  TrapezoidRender render(y0, slope, int64_t{leftTop} + originX_, leftmost, x1, colour);
  paint(leftmost, y0, x1, y1, render);
}

void Canvas::fillGradatedRect(int x, int y, int width, int height, DWORD topColour, DWORD bottomColour) {
  if (!target_ || width <= 0 || height <= 0) return;
  const int64_t x0 = int64_t{x} + originX_;
  const int64_t y0 = int64_t{y} + originY_;
  // The functor gets the unclipped first row and full height, so a gradient that starts above the
  // bitmap shows its later colours at row 0 rather than starting over.
  GradientRender render(y0, height, topColour, bottomColour);
  paint(x0, y0, x0 + width, y0 + height, render);
}

namespace {

// The bitmap operations' destination box: its corner truncated after the move by the
// origin, its size truncated from dest's; merge clips it and walks its rows.
Box mergeBitmap(wBitmap32* target, const wBitmap32* source, int x, int y, const RectF& dest, int32_t originX,
                int32_t originY, BitmapMerger& merger) {
  // Corner and size are truncated separately, so the far edge is not simply dest.right cut down:
  // 10.6 to 20.4 gives corner 10 and width 9, ending at 19. The caller gets this unclipped box
  // back for touch.
  const int32_t x0 = truncToInt(dest.left + static_cast<float>(originX));
  const int32_t y0 = truncToInt(dest.top + static_cast<float>(originY));
  const int32_t w = truncToInt(dest.right - dest.left);
  const int32_t h = truncToInt(dest.bottom - dest.top);
  // merge only reads its source.
  wBitmap::merge(target, x0, y0, w, h, const_cast<wBitmap32*>(source), x, y, merger);
  return {x0, y0, int64_t{x0} + w, int64_t{y0} + h};
}

}  // namespace

void Canvas::drawBitmap(const wBitmap32* bitmap, int x, int y, const RectF& dest, int alpha) {
  if (!target_ || !bitmap) return;
  BitmapMerger merger(BitmapStyle::kPlain, alpha, 0, 0);
  const Box box = mergeBitmap(target_, bitmap, x, y, dest, originX_, originY_, merger);
  // merge does not pass through paint, so the dirty rectangle has to be updated here.
  touch(box.left, box.top, box.right, box.bottom);
}

void Canvas::drawBitmapAt(const wBitmap32* bitmap, int x, int y, int alpha) {
  // The bitmap's size is read below, before drawBitmap gets to make its own null check.
  if (!bitmap) return;
  const float fx = static_cast<float>(x);
  const float fy = static_cast<float>(y);
  drawBitmap(bitmap, 0, 0,
             RectF(fx, fy, fx + static_cast<float>(bitmap->width()), fy + static_cast<float>(bitmap->height())), alpha);
}

void Canvas::drawBitmapGray(const wBitmap32* bitmap, int x, int y, const RectF& dest, int alpha) {
  if (!target_ || !bitmap) return;
  BitmapMerger merger(BitmapStyle::kGray, alpha, 0, 0);
  const Box box = mergeBitmap(target_, bitmap, x, y, dest, originX_, originY_, merger);
  touch(box.left, box.top, box.right, box.bottom);
}

void Canvas::drawPenTool(const wBitmap32* icon, int x, int y, const RectF& dest, int alpha, DWORD colour) {
  drawPenTool(icon, x, y, dest, alpha, colour, colour);
}

void Canvas::drawPenTool(const wBitmap32* icon, int x, int y, const RectF& dest, int alpha, DWORD colour1,
                         DWORD colour2) {
  if (!target_ || !icon) return;
  // Equal colours take the single-tint rule, which weighs by the larger of red and green instead
  // of their sum. A pure yellow icon pixel with colour channel 200 then gives 200, where the
  // two-tint rule would reach 400 and saturate.
  const BitmapStyle style = colour1 == colour2 ? BitmapStyle::kTint : BitmapStyle::kTwoTints;
  BitmapMerger merger(style, alpha, colour1, colour2);
  const Box box = mergeBitmap(target_, icon, x, y, dest, originX_, originY_, merger);
  touch(box.left, box.top, box.right, box.bottom);
}

void Canvas::drawCircle(float cx, float cy, float radius, DWORD colour) {
  if (!target_) return;
  const float x = cx + static_cast<float>(originX_);
  const float y = cy + static_cast<float>(originY_);
  // The box comes from the fractional values while the disc uses truncated ones, so the box can be
  // slightly larger. Centre 10.5 with radius 3.7 gives columns 6 to 14, but the disc of centre 10
  // and radius 3 fills at most 7 to 12.
  const int64_t x0 = truncToInt(std::floor(x - radius)), x1 = ceilToInt(x + radius);
  const int64_t y0 = truncToInt(std::floor(y - radius)), y1 = ceilToInt(y + radius);
  DiscRender render(truncToInt(x), truncToInt(y), truncToInt(radius), colour);
  paint(x0, y0, x1, y1, render);
}

void Canvas::drawCircle(int cx, int cy, int radius, const RectF& area, float /*value*/, DWORD colour) {
  if (!target_) return;
  // Here area, moved by the origin like the centre, limits what is painted and marked dirty; parts
  // of the disc outside it are not drawn.
  const int64_t x0 = truncToInt(area.left + static_cast<float>(originX_));
  const int64_t y0 = truncToInt(area.top + static_cast<float>(originY_));
  const int64_t x1 = x0 + truncToInt(area.right - area.left);
  const int64_t y1 = y0 + truncToInt(area.bottom - area.top);
  DiscRender render(int64_t{cx} + originX_, int64_t{cy} + originY_, radius, colour);
  paint(x0, y0, x1, y1, render);
}

void Canvas::replaceFont(float height, int weight, int escapement, float sinAngle, float cosAngle) {
  // Height and angle are stored even if no font results, and the old font is released before the
  // new one is requested. After a failure font_ is therefore null, and the text methods give up
  // instead of using a font that does not match these values.
  fontHeight_ = truncToInt(height);
  sinAngle_ = sinAngle;
  cosAngle_ = cosAngle;
  font_.reset();
  if (!fonts_) return;
  font_ = fonts_->createFont(fontHeight_, weight, escapement);
  if (!font_) logError(QX_HERE, kCategory, "no font of height %d, weight %d", fontHeight_, weight);
}

void Canvas::setFont(float height, int weight) { replaceFont(height, weight, 0, 0.0f, 1.0f); }

void Canvas::setRotatedFont(float height, int escapement) {
  // In double, rounded once to float, so that every build's maths library gives the
  // same angle.
  constexpr double kHalfPi = 1.57079632679489661923;
  // An escapement of 900 is a quarter turn, so 450 gives a sine and cosine of about 0.7071.
  const double theta = kHalfPi * escapement / 900.0;
  replaceFont(height, 500, escapement, static_cast<float>(std::sin(theta)), static_cast<float>(std::cos(theta)));
}

namespace {

// The length of text in code units; 0 for null, empty or overlong text (traced).
int32_t textLength(const os::Utf16Char* text) {
  if (!text) return 0;
  // Scans up to the terminating zero, which the text must have. Code units are counted, so a
  // character stored as a surrogate pair counts twice.
  const size_t length = std::char_traits<os::Utf16Char>::length(text);
  if (length > kMaxTextLength) {
    logError(QX_HERE, kCategory, "a text of more than %d units is not drawn", static_cast<int>(kMaxTextLength));
    return 0;
  }
  return static_cast<int32_t>(length);
}

}  // namespace

bool Canvas::getTextExtent(const os::Utf16Char* text, TextExtent* size) {
  if (!size) return false;
  *size = {0, 0};
  const int32_t length = textLength(text);
  if (!font_ || !text) return false;
  // Measured into a local, so a failed measurement leaves the caller's size at zero.
  TextExtent extent{0, 0};
  if (!font_->measure(text, length, extent)) return false;
  *size = extent;
  return true;
}

void Canvas::drawText(const os::Utf16Char* text, float x, float y, DWORD colour, BOOL rtl) {
  const int32_t length = textLength(text);
  if (length == 0 || !target_) return;
  if (!font_) {
    logError(QX_HERE, kCategory, "drawText without a font");
    return;
  }
  const int32_t x0 = truncToInt(static_cast<float>(originX_) + x);
  // The font height is taken off y, so y names a line one font height below the top of the text.
  // The truncated height is used: a font set with 12.9 moves the text up by 12.
  const int32_t y0 = truncToInt(static_cast<float>(originY_) + y - static_cast<float>(fontHeight_));
  TextExtent extent{0, 0};
  if (!font_->measure(text, length, extent) || extent.cx <= 0 || extent.cy <= 0) return;
  // The usual mask is length x fontHeight by fontHeight; a text that measures wider or
  // taller gets a mask that holds all of it, so that no glyph is cut off.
  const int64_t maskWidth = std::max<int64_t>(int64_t{length} * fontHeight_, extent.cx);
  const int64_t maskHeight = std::max<int64_t>(fontHeight_, extent.cy);
  if (!maskFits(maskWidth, maskHeight)) {
    logError(QX_HERE, kCategory, "text mask of %d x %d is too large", saturate(maskWidth), saturate(maskHeight));
    return;
  }
  const bitmap::DisplayTarget* mask = font_->drawMask(text, length, static_cast<int32_t>(maskWidth),
                                                      static_cast<int32_t>(maskHeight), 0, 0, true, rtl != 0);
  if (!mask) {
    logError(QX_HERE, kCategory, "drawText: no text mask");
    return;
  }
  MaskRender render(*mask, x0, y0, colour);
  // The measured extent is painted, not the whole mask, so the dirty area follows the real size of
  // the text.
  paint(x0, y0, int64_t{x0} + extent.cx, int64_t{y0} + extent.cy, render);
}

// Draws text turned by the current font's angle, which drawText leaves out of its box. Two turned
// boxes are used: a generous one to size the mask, and one from the real extent to place and paint
// the text.
void Canvas::drawText2(const os::Utf16Char* text, float x, float y, DWORD colour, BOOL rtl) {
  const int32_t length = textLength(text);
  if (length == 0 || !target_) return;
  if (!font_) {
    logError(QX_HERE, kCategory, "drawText2 without a font");
    return;
  }
  TextExtent extent{0, 0};
  if (!font_->measure(text, length, extent) || extent.cx <= 0 || extent.cy <= 0) return;
  // The mask holds the turned box of length x fontHeight by fontHeight, or of the real
  // extent where that is larger.
  const TurnedBox estimate = turnedBox(std::max<int64_t>(int64_t{length} * fontHeight_, extent.cx),
                                       std::max<int64_t>(fontHeight_, extent.cy), sinAngle_, cosAngle_);
  const int64_t maskWidth = int64_t{estimate.maxX} - estimate.minX;
  const int64_t maskHeight = int64_t{estimate.maxY} - estimate.minY;
  if (!maskFits(maskWidth, maskHeight)) {
    logError(QX_HERE, kCategory, "text mask of %d x %d is too large", saturate(maskWidth), saturate(maskHeight));
    return;
  }
  const TurnedBox box = turnedBox(extent.cx, extent.cy, sinAngle_, cosAngle_);
  const bitmap::DisplayTarget* mask =
      font_->drawMask(text, length, static_cast<int32_t>(maskWidth), static_cast<int32_t>(maskHeight), -box.minX,
                      -box.minY, false, rtl != 0);
  if (!mask) {
    logError(QX_HERE, kCategory, "drawText2: no text mask");
    return;
  }
  // Right-to-left text ends at the anchor: the anchor moves back by the turned baseline.
  int64_t shiftX = 0, shiftY = 0;
  if (rtl) {
    const float cx = static_cast<float>(extent.cx);
    // The baseline's end (cx, 0) turns to (cx cos, -cx sin), and its negative is the shift. A 100
    // wide text moves 100 to the left when unturned, and 100 down at a quarter turn.
    shiftX = truncToInt(-cx * cosAngle_);
    shiftY = truncToInt(cx * sinAngle_);
  }
  // Mask pixel (0, 0) stands for the box's corner and not for the anchor, so the box's minima are
  // added back. At a quarter turn, minY -100 starts the painted box 100 rows above the anchor.
  const int64_t left = int64_t{truncToInt(static_cast<float>(originX_) + x)} + shiftX + box.minX;
  const int64_t top =
      int64_t{truncToInt(static_cast<float>(originY_) + y - static_cast<float>(fontHeight_))} + shiftY + box.minY;
  const int64_t width = int64_t{box.maxX} - box.minX;
  const int64_t height = int64_t{box.maxY} - box.minY;
  MaskRender render(*mask, left, top, colour);
  paint(left, top, left + width, top + height, render);
}

}  // namespace quillora
