// Where the note-background grid puts its cells, and what a click on it hits: cells of
// a landscape A4 sheet's proportions, three to a row, 15 pixels apart and from the
// control's edges; at most 12 pictures; while fewer are listed, the cell after the last
// is the add cell. Portable.
#pragma once

#include <cstdint>

namespace main {
namespace noteinfor {

constexpr int32_t kMaxBackgrounds = 12;
constexpr int32_t kGridGap = 15;

struct GridRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t right() const { return left + width; }
  int32_t bottom() const { return top + height; }
  // Edges included on the left and top, excluded on the right and bottom.
  bool holds(int32_t x, int32_t y) const { return x >= left && x < right() && y >= top && y < bottom(); }
};

class BackgroundGrid {
 public:
  // controlWidth: the grid control's width in pixels.
  explicit BackgroundGrid(int32_t controlWidth);

  int32_t cellWidth() const { return cellWidth_; }
  int32_t cellHeight() const { return cellHeight_; }
  // Cell index (from 0) in control coordinates.
  GridRect cell(int32_t index) const;
  // The delete badge's square in the cell's top right corner (what a click hits) and the
  // circle drawn in it.
  GridRect badgeSquare(int32_t index) const;
  GridRect badgeCircle(int32_t index) const;
  // Rows shown for that many pictures (the add cell's row included), at most 4, and the
  // control height they take.
  static int32_t rows(int32_t entries);
  int32_t height(int32_t entries) const;

  struct Hit {
    enum Kind { kNothing, kPicture, kBadge, kAdd } kind = kNothing;
    int32_t index = -1;  // the picture's index for kPicture and kBadge
  };
  // What a press at (x, y) hits with that many pictures listed.
  Hit hitTest(int32_t x, int32_t y, int32_t entries) const;

  // Where a picture of that size is drawn in the cell: its proportions kept, filling the
  // cell's width or height, centred across the other. An empty picture gets nothing.
  GridRect fit(int32_t index, int32_t pictureWidth, int32_t pictureHeight) const;

 private:
  int32_t cellWidth_;
  int32_t cellHeight_;
};

}  // namespace noteinfor
}  // namespace main
