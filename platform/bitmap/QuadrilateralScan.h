// Row-by-row scan of a convex quadrilateral: the rows ceil(min y) <= y < ceil(max y) and,
// in each, the columns from ceil of the left boundary to ceil of the right boundary. The
// corners must run counter-clockwise as seen on the screen (y downwards); corners in the
// other order cover nothing. Any arrangement of a convex quadrilateral is scanned.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "platform/bitmap/ScanMath.h"

namespace quillora {
namespace bitmap {

class QuadrilateralScan {
 public:
  QuadrilateralScan(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3)
      : x_{x0, x1, x2, x3}, y_{y0, y1, y2, y3} {
    float area = 0.0f;
    for (int i = 0; i < 4; ++i) {
      const int j = (i + 1) & 3;
      area = area + (x_[i] * y_[j] - x_[j] * y_[i]);
    }
    covers_ = area < 0.0f;
    firstRow_ = ceilToInt(std::min({y0, y1, y2, y3}));
    endRow_ = ceilToInt(std::max({y0, y1, y2, y3}));
  }

  // False when the corners run the wrong way (or the quadrilateral has no area).
  bool covers() const { return covers_; }
  // The rows [firstRow, endRow) of the shape, not cut to any bitmap.
  int32_t firstRow() const { return firstRow_; }
  int32_t endRow() const { return endRow_; }

  // The rows to scan, cut to [0, height); empty when the corners run the wrong way.
  void rows(int32_t height, int32_t& first, int32_t& end) const {
    first = std::max(firstRow_, 0);
    end = covers_ ? std::min(endRow_, height) : first;
  }

  // The columns [left, right) of row y, not cut to any bitmap. False, leaving left and
  // right alone, when no edge crosses the row.
  bool boundaries(int32_t y, int32_t& left, int32_t& right) const {
    const float fy = static_cast<float>(y);
    bool any = false;
    float lo = 0.0f, hi = 0.0f;
    for (int i = 0; i < 4; ++i) {
      const int j = (i + 1) & 3;
      const float ya = y_[i], yb = y_[j];
      if (ya == yb) continue;  // a horizontal edge bounds no row on its own
      if (fy < std::min(ya, yb) || fy > std::max(ya, yb)) continue;
      const float xa = x_[i], xb = x_[j];
      const float x = xa + (fy - ya) * (xb - xa) / (yb - ya);
      if (!any) {
        lo = hi = x;
        any = true;
      } else {
        lo = std::min(lo, x);
        hi = std::max(hi, x);
      }
    }
    if (!any) return false;
    left = ceilToInt(lo);
    right = ceilToInt(hi);
    return true;
  }

  // The columns [left, right) of row y, cut to [0, width); left >= right when none.
  // Forced inline: once a pixel loop has made its caller large, the inliner would leave
  // a call in every row.
  [[gnu::always_inline]] void span(int32_t y, int32_t width, int32_t& left, int32_t& right) const {
    if (!boundaries(y, left, right)) {
      left = right = 0;
      return;
    }
    left = std::max(left, 0);
    right = std::min(right, width);
  }

  // Calls visit(pixel, d) for each pixel of the shape cut to the bitmap, where d is the
  // pixel's signed distance from the edge of the first two corners: 0 on it, positive
  // towards the other two. The ramps of the soft bands are functions of d. REQUIRES
  // pixels of width x height elements, pitch apart. Forced inline, as span: called out
  // of line, the loop would read visit's values through its closure at every pixel.
  template <class Pixel, class Visit>
  [[gnu::always_inline]] void scanEdgeDistance(Pixel* pixels, int32_t pitch, int32_t width, int32_t height,
                                               Visit&& visit) const {
    const float x1 = x_[0];
    const float y1 = y_[0];
    const float ex = x_[1] - x1;
    const float ey = y_[1] - y1;
    const float edge = std::sqrt(ex * ex + ey * ey);
    int32_t first, end;
    rows(height, first, end);
    for (int32_t y = first; y < end; ++y) {
      int32_t left, right;
      span(y, width, left, right);
      Pixel* line = pixels + static_cast<ptrdiff_t>(y) * pitch;
      const float across = (static_cast<float>(y) - y1) * ex;
      for (int32_t x = left; x < right; ++x) visit(line[x], ((static_cast<float>(x) - x1) * ey - across) / edge);
    }
  }

  // Unites the box of the corners (each rounded up and cut to [0, width] x [0, height])
  // into dirty when it holds a pixel; drawn or not, the shape reports this box.
  void uniteCornerBox(int32_t width, int32_t height, IRect& dirty) const {
    const int32_t left = clampInt(ceilToInt(std::min({x_[0], x_[1], x_[2], x_[3]})), 0, width);
    const int32_t right = clampInt(ceilToInt(std::max({x_[0], x_[1], x_[2], x_[3]})), 0, width);
    const int32_t top = clampInt(firstRow_, 0, height);
    const int32_t bottom = clampInt(endRow_, 0, height);
    uniteIfAny(dirty, IRect(left, top, right, bottom));
  }

 private:
  float x_[4];
  float y_[4];
  bool covers_;
  int32_t firstRow_;
  int32_t endRow_;
};

// Stores value into every pixel of the quadrilateral, cut to the bitmap. REQUIRES pixels of
// width x height elements, pitch apart.
template <class Pixel>
void fillQuadrilateral(Pixel* pixels, int32_t pitch, int32_t width, int32_t height, const QuadrilateralScan& quad,
                       Pixel value) {
  int32_t first, end;
  quad.rows(height, first, end);
  for (int32_t y = first; y < end; ++y) {
    int32_t left, right;
    quad.span(y, width, left, right);
    Pixel* line = pixels + static_cast<ptrdiff_t>(y) * pitch;
    if (left < right) std::fill(line + left, line + right, value);
  }
}

}  // namespace bitmap
}  // namespace quillora
