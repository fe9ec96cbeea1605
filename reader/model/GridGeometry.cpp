/*
 * Lays out the thumbnail grid from the row model's scale, layout and current row. The column count
 * comes first, the cell width is fitted to it, and pitches, current cell and scroll range follow
 * from those, so the order of the steps matters. Sums that could exceed 32 bits are made in 64
 * bits and clamped back.
 */
#include "reader/model/GridGeometry.h"

#include <algorithm>

#include "reader/model/PixelMath.h"

namespace reader::model {

GridGeometry computeGridGeometry(const RowModel& rows, int32_t thumbnailRows, const Rect& paint) {
  GridGeometry grid;
  const float s = rows.scale;
  const int32_t m = truncPixels(10 * s);
  int32_t base = truncPixels(80 * s);
  grid.margin = m;
  grid.labelHeight = truncPixels(12 * s);
  grid.textGap = truncPixels(2 * s);
  const int32_t width = paint.width();

  float tallest = 0;
  for (const RowInfo& row : rows.rowList) tallest = std::max(tallest, row.height);
  const float maxAspect = rows.widestRow > 0 ? tallest / rows.widestRow : 0;

  const int32_t layout = rows.currentLayout();
  int32_t limit = thumbnailRows;
  if (layout == kHalfPage) {
    base /= 2;
    limit = 2 * thumbnailRows;
  } else if (layout == kTwoPages) {
    base *= 2;
    limit = (thumbnailRows + 1) / 2;
  }
  // The inner max calls keep the divisor above zero at scale 0 and the upper bound at 1 or more,
  // as std::clamp needs. Width 200 at scale 1 gives 190 / 90 = 2 columns.
  grid.columns = std::clamp((width - m) / std::max(base + m, 1), 1, std::max(limit, 1));
  if (layout == kHalfPage) {
    grid.columns -= grid.columns % 2;  // the two halves of a page side by side
    if (grid.columns == 0) grid.columns = 2;
  }

  // The cell grows from the base width in whole steps of 21 - m pixels; at a margin of
  // 21 or more (scale 2.1 and up) that step would be zero or negative: one pixel then.
  const int32_t step = std::max(1, 21 - m);
  grid.cellWidth = base + ((width - m) / grid.columns - base - m) / step * step;
  grid.cellHeight = truncPixels(maxAspect * grid.cellWidth);

  // Pixels left over per column: (200 - 180 - 10) / 2 = 5 for two 80-pixel cells in a width of
  // 200. It goes negative when the panel is too narrow.
  const float spare = static_cast<float>(width - (int64_t{grid.cellWidth} + m) * grid.columns - m) / grid.columns;
  grid.x0 = clampPixels(int64_t{paint.left} + m + truncPixels(spare / 2));
  grid.columnPitch = spare + m + grid.cellWidth;
  grid.rowPitch =
      std::max(1, clampPixels(int64_t{truncPixels(spare + m)} + grid.labelHeight + grid.textGap + grid.cellHeight));

  const int32_t current = std::max(rows.currentRow, 0);
  const int32_t column = current % grid.columns;
  const int64_t gridRow = current / grid.columns;
  grid.target.left = clampPixels(int64_t{grid.x0} + truncPixels(column * grid.columnPitch));
  grid.target.top = clampPixels(int64_t{paint.top} + m + int64_t{grid.rowPitch} * gridRow);
  grid.target.right = clampPixels(int64_t{grid.target.left} + grid.cellWidth);
  grid.target.bottom = clampPixels(int64_t{grid.target.top} + grid.cellHeight);

  // Rounded up, so a partly filled last row counts.
  const int64_t gridRows = (int64_t{rows.rowCount()} + grid.columns - 1) / grid.columns;
  grid.maxScroll =
      clampPixels(std::max<int64_t>(0, int64_t{grid.rowPitch} * gridRows + 2 * m + paint.top - paint.bottom));
  const int64_t centre = (2 * int64_t{grid.target.top} + grid.cellHeight) / 2 - (int64_t{paint.top} + paint.bottom) / 2;
  // Without the clamp, rows near the top would ask for a negative scroll and rows near the end for
  // more than maxScroll.
  grid.centre = clampPixels(std::clamp<int64_t>(centre, 0, grid.maxScroll));
  return grid;
}

}  // namespace reader::model
