// Row-by-row scan of discs, shared by the bitmaps of every depth: the rows
// ceil(cy - r) <= y < ceil(cy + r) and, in each, the columns ceil(cx - h) <= x < ceil(cx + h)
// with h = sqrt(r^2 - (y - cy)^2), all in single precision.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "platform/IRect.h"
#include "platform/bitmap/ScanMath.h"

namespace quillora {
namespace bitmap {

class DiscScan {
 public:
  DiscScan(float cx, float cy, float radius)
      : cx_(cx), cy_(cy), r2_(radius * radius), first_(ceilToInt(cy - radius)), end_(ceilToInt(cy + radius)) {}

  float cx() const { return cx_; }
  // The rows [firstRow, endRow), not cut to any bitmap.
  int32_t firstRow() const { return first_; }
  int32_t endRow() const { return end_; }

  // (y - cy)^2.
  float dy2(int32_t y) const {
    const float dy = static_cast<float>(y) - cy_;
    return dy * dy;
  }

  // The columns [left, right) of the row at dy2, not cut. A row that rounding puts just
  // outside the disc gets an empty span rather than the square root of a negative number.
  void span(float dy2, int32_t& left, int32_t& right) const {
    const float h2 = r2_ - dy2;
    const float h = std::sqrt(h2 > 0.0f ? h2 : 0.0f);
    left = ceilToInt(cx_ - h);
    right = ceilToInt(cx_ + h);
  }

 private:
  float cx_;
  float cy_;
  float r2_;
  int32_t first_;
  int32_t end_;
};

// Stores value into the disc, rows and columns cut to the bitmap. A clip box limits the
// rows and columns further and is overwritten with itself cut to the disc's box (its rows
// also to the bitmap's). REQUIRES pixels of width x height elements, pitch apart.
template <class Pixel>
void fillDisc(Pixel* pixels, int32_t pitch, int32_t width, int32_t height, float cx, float cy, float radius,
              Pixel value, IRect* clip) {
  const DiscScan disc(cx, cy, radius);
  int32_t y0 = std::max(disc.firstRow(), 0);
  int32_t y1 = std::min(disc.endRow(), height);
  int32_t xl = 0;
  int32_t xr = width;
  if (clip) {
    y0 = std::max(y0, clip->top);
    y1 = std::min(y1, clip->bottom);
    const int32_t discLeft = ceilToInt(cx - radius);
    const int32_t discRight = ceilToInt(cx + radius);
    xl = clampInt(std::max(discLeft, clip->left), 0, width);
    xr = clampInt(std::min(discRight, clip->right), 0, width);
    clip->top = y0;
    clip->bottom = y1;
    clip->left = std::max(clip->left, discLeft);
    clip->right = std::min(clip->right, discRight);
  }
  for (int32_t y = y0; y < y1; ++y) {
    int32_t s, e;
    disc.span(disc.dy2(y), s, e);
    s = std::max(s, xl);
    e = std::min(e, xr);
    if (s < e)
      std::fill(pixels + static_cast<ptrdiff_t>(y) * pitch + s, pixels + static_cast<ptrdiff_t>(y) * pitch + e, value);
  }
}

// The rows of a soft-edged disc: its outer circle, cut to the bitmap and to an optional
// box, and in each row the span of the solid core within it. A core exists only for a
// positive inner radius.
class GradationalDiscScan {
 public:
  // One row: the outer span [s, e) and the core span [k, l), s <= k <= l <= e.
  struct Row {
    int32_t y;
    float dy2;
    int32_t s, e;
    int32_t k, l;
  };

  GradationalDiscScan(float cx, float cy, float innerRadius, float outerRadius)
      : outer_(cx, cy, outerRadius),
        inner_(cx, cy, innerRadius),
        hasCore_(innerRadius > 0.0f),
        inner2_(innerRadius * innerRadius) {}

  // Squared distances below this lie in the core: none (no distance squared is below -1)
  // without a core, since a negative radius would otherwise make one of its square.
  float coreLimit() const { return hasCore_ ? inner2_ : -1.0f; }

  // The outer circle's box cut to [0, width] x [0, height].
  void box(float cx, float outerRadius, int32_t width, int32_t height, IRect& out) const {
    out = IRect(std::max(ceilToInt(cx - outerRadius), 0), std::max(outer_.firstRow(), 0),
                std::min(ceilToInt(cx + outerRadius), width), std::min(outer_.endRow(), height));
  }

  // Calls visit(const Row&) for each row of [top, bottom) x [left, right) that the outer
  // circle crosses, from the top.
  template <class Visit>
  void scan(int32_t left, int32_t top, int32_t right, int32_t bottom, Visit&& visit) const {
    const int32_t y0 = std::max(outer_.firstRow(), top);
    const int32_t y1 = std::min(outer_.endRow(), bottom);
    for (int32_t y = y0; y < y1; ++y) {
      Row row;
      row.y = y;
      row.dy2 = outer_.dy2(y);
      outer_.span(row.dy2, row.s, row.e);
      row.s = std::max(row.s, left);
      row.e = std::min(row.e, right);
      if (row.s >= row.e) continue;
      row.k = row.l = row.s;
      if (hasCore_ && inner2_ - row.dy2 > 0.0f) {
        int32_t k, l;
        inner_.span(row.dy2, k, l);
        row.k = clampInt(k, row.s, row.e);
        row.l = clampInt(l, row.k, row.e);
      }
      visit(row);
    }
  }

  // As scan, and in each row calls core(line, k, l) for the core's span and rim(pixel, d2)
  // for each pixel of the spans around it, [s, k) and [l, e), where d2 is the pixel's
  // squared distance from the centre. REQUIRES pixels of the bitmap's rows, pitch elements
  // apart. Forced inline: called out of line, the rim loops would read rim's values
  // through its closure at every pixel.
  template <class Pixel, class Core, class Rim>
  [[gnu::always_inline]] void scanRims(Pixel* pixels, int32_t pitch, int32_t left, int32_t top, int32_t right,
                                       int32_t bottom, Core&& core, Rim&& rim) const {
    const float cx = outer_.cx();
    scan(left, top, right, bottom, [&](const Row& r) {
      Pixel* line = pixels + static_cast<ptrdiff_t>(r.y) * pitch;
      core(line, r.k, r.l);
      const auto rims = [&](int32_t from, int32_t to) {
        for (int32_t x = from; x < to; ++x) {
          const float dx = static_cast<float>(x) - cx;
          rim(line[x], r.dy2 + dx * dx);
        }
      };
      rims(r.s, r.k);
      rims(r.l, r.e);
    });
  }

 private:
  DiscScan outer_;
  DiscScan inner_;
  bool hasCore_;
  float inner2_;
};

}  // namespace bitmap
}  // namespace quillora
