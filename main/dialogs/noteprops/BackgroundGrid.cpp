/*
 * Computes the grid's geometry from the control's width alone, in whole pixels. Drawing and hit
 * testing both go through cell(), so a press lands on what is shown.
 */
#include "main/dialogs/noteprops/BackgroundGrid.h"

#include <algorithm>

namespace main {
namespace noteinfor {

BackgroundGrid::BackgroundGrid(int32_t controlWidth) {
  // A control narrower than its gaps gets empty cells, never negative ones.
  cellWidth_ = std::max<int32_t>(0, (controlWidth - 4 * kGridGap) / 3);
  cellHeight_ = static_cast<int32_t>(static_cast<double>(cellWidth_) / 297.0 * 210.0);
}

GridRect BackgroundGrid::cell(int32_t index) const {
  GridRect r;
  // Index 4 is column 1, row 1: with cells of 120 x 84 it starts at 150, 114.
  r.left = (index % 3) * (cellWidth_ + kGridGap) + kGridGap;
  r.top = (index / 3) * (cellHeight_ + kGridGap) + kGridGap;
  r.width = cellWidth_;
  r.height = cellHeight_;
  return r;
}

GridRect BackgroundGrid::badgeSquare(int32_t index) const {
  const GridRect c = cell(index);
  // The circle's diameter plus a margin on both sides, each truncated as in badgeCircle, so that
  // the circle sits centred in the square.
  const int32_t side = 2 * static_cast<int32_t>(cellHeight_ * 0.05) + static_cast<int32_t>(cellWidth_ * 0.15);
  return {c.right() - side, c.top, side, side};
}

GridRect BackgroundGrid::badgeCircle(int32_t index) const {
  const GridRect c = cell(index);
  const int32_t margin = static_cast<int32_t>(cellHeight_ * 0.05);
  const int32_t diameter = static_cast<int32_t>(cellWidth_ * 0.15);
  return {c.right() - margin - diameter, c.top + margin, diameter, diameter};
}

int32_t BackgroundGrid::rows(int32_t entries) {
  // The + 1 makes room for the add cell: 3 pictures take 2 rows. The upper limit drops it again at
  // 12, which has no add cell.
  return std::min<int32_t>(std::max<int32_t>(entries, 0) / 3 + 1, kMaxBackgrounds / 3);
}

int32_t BackgroundGrid::height(int32_t entries) const { return rows(entries) * (cellHeight_ + kGridGap) + kGridGap; }

BackgroundGrid::Hit BackgroundGrid::hitTest(int32_t x, int32_t y, int32_t entries) const {
  Hit hit;
  const int32_t listed = std::min(std::max<int32_t>(entries, 0), kMaxBackgrounds);
  for (int32_t i = 0; i < listed; ++i) {
    // The badge lies inside its cell, so it has to be tested first.
    if (badgeSquare(i).holds(x, y)) return {Hit::kBadge, i};
    if (cell(i).holds(x, y)) return {Hit::kPicture, i};
  }
  if (listed < kMaxBackgrounds && cell(listed).holds(x, y)) hit.kind = Hit::kAdd;
  return hit;
}

GridRect BackgroundGrid::fit(int32_t index, int32_t pictureWidth, int32_t pictureHeight) const {
  const GridRect c = cell(index);
  if (pictureWidth <= 0 || pictureHeight <= 0) return {c.left, c.top, 0, 0};
  const double w = pictureWidth, h = pictureHeight;
  int32_t width = c.width, height = c.height;
  const int32_t byWidth = static_cast<int32_t>(c.width / w * h);    // height when filling the width
  const int32_t byHeight = static_cast<int32_t>(c.height / h * w);  // width when filling the height
  if (pictureWidth > pictureHeight) {
    // In a 120 x 84 cell, 1000 x 900 would need a height of 108 at full width, so it takes the
    // full height and a width of 93.
    if (byWidth > c.height) {
      width = byHeight;
    } else {
      height = byWidth;
    }
  } else if (byHeight > c.width) {
    height = byWidth;
  } else {
    width = byHeight;
  }
  return {c.left + (c.width - width) / 2, c.top + (c.height - height) / 2, width, height};
}

}  // namespace noteinfor
}  // namespace main
