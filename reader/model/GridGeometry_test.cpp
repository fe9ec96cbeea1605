/*
 * Pins the columns, cell sizes, pitches and scroll values computeGridGeometry gives for
 * letter-size pages, with each row model built by letterRows.
 */
#include "reader/model/GridGeometry.h"

#include <gtest/gtest.h>

#include <vector>

namespace reader::model {
namespace {

// The fields are filled before buildRows, which makes the rows from them; a test that needs a
// current row sets it afterwards.
RowModel letterRows(int32_t pages, int32_t layout, float scale = 1) {
  RowModel rows;
  rows.scale = scale;
  rows.fitWidthLayout = layout;
  rows.pageSizes.assign(static_cast<size_t>(pages), PageSize{612, 792});
  rows.buildRows();
  return rows;
}

TEST(GridGeometry, ColumnsAndCellWidth) {
  struct Case {
    const char* what;
    int32_t layout;
    float scale;
    int32_t thumbnailRows;
    int32_t width;
    int32_t columns;
    int32_t cellWidth;
  };
  // Cells grow or shrink by whole steps. In the 111-pixel panel 101 - 80 - 10 leaves 11, one step,
  // hence 91. In the 30-pixel panel each half has 10 pixels: 10 - 50 = -40 truncates to -3 steps
  // and the cell shrinks to 7.
  const Case kCases[] = {
      {"narrow panel: one column at the base width", kSinglePage, 1, 2, 100, 1, 80},
      {"ten pixels wider: still the base width", kSinglePage, 1, 2, 110, 1, 80},
      {"one more: a whole step of 11 pixels", kSinglePage, 1, 2, 111, 1, 91},
      {"two steps", kSinglePage, 1, 2, 122, 1, 102},
      {"the setting limits the columns", kSinglePage, 1, 2, 1000, 2, 80 + (495 - 90) / 11 * 11},
      {"1 row of half pages still shows both halves", kHalfPage, 1, 1, 400, 2, 40 + (195 - 50) / 11 * 11},
      {"half pages in a panel too narrow for one", kHalfPage, 1, 1, 30, 2, 40 + (10 - 50) / 11 * 11},
      {"10 rows of pairs: at most 5 side by side", kTwoPages, 1, 10, 2000, 5, 160 + (398 - 170) / 11 * 11},
      {"a margin of 21 pixels steps by one pixel", kSinglePage, 2.15f, 2, 500, 2, 172 + (239 - 172 - 21)},
      {"a larger margin steps by one pixel too", kSinglePage, 3, 2, 600, 2, 240 + (285 - 240 - 30)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const RowModel rows = letterRows(4, c.layout, c.scale);
    const GridGeometry grid = computeGridGeometry(rows, c.thumbnailRows, {0, 0, c.width, 600});
    EXPECT_EQ(grid.columns, c.columns);
    EXPECT_EQ(grid.cellWidth, c.cellWidth);
  }
}

TEST(GridGeometry, CurrentRowFrameAndScroll) {
  // 200 x 300 panel at 96 dpi: two columns of 80-pixel cells 103 high, 5 spare pixels
  // per column, grid rows 132 apart.
  struct Case {
    int32_t currentRow;
    Rect target;
    int32_t centre;
  };
  // Row 5 is column 1 of grid row 2: left 12 + 95 = 107, top 10 + 2 x 132 = 274, and its middle
  // 325 less 150 gives scroll 175. Row 9 would need 439 and stops at 380; row 0 would need -89 and
  // stops at 0.
  const Case kCases[] = {
      {0, {12, 10, 92, 113}, 0},
      {5, {107, 274, 187, 377}, 175},
      {9, {107, 538, 187, 641}, 380},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.currentRow);
    RowModel rows = letterRows(10, kSinglePage);
    rows.currentRow = c.currentRow;
    const GridGeometry grid = computeGridGeometry(rows, 2, {0, 0, 200, 300});
    EXPECT_EQ(grid.columns, 2);
    EXPECT_EQ(grid.cellHeight, 103);
    EXPECT_EQ(grid.rowPitch, 132);
    EXPECT_EQ(grid.maxScroll, 132 * 5 + 20 - 300);
    EXPECT_EQ(grid.target, c.target);
    EXPECT_EQ(grid.centre, c.centre);
  }
}

TEST(GridGeometry, NoRowsAndNoScale) {
  const RowModel empty = letterRows(0, kSinglePage);
  GridGeometry grid = computeGridGeometry(empty, 2, {0, 0, 200, 300});
  EXPECT_EQ(grid.maxScroll, 0);
  EXPECT_EQ(grid.centre, 0);
  // At scale 0 margin and base width are both 0, so only the guarded divisor and the limit of 2
  // decide the columns.
  const RowModel unscaled = letterRows(3, kSinglePage, 0);
  grid = computeGridGeometry(unscaled, 2, {0, 0, 200, 300});
  EXPECT_EQ(grid.columns, 2);
  EXPECT_GE(grid.rowPitch, 1);
}

}  // namespace
}  // namespace reader::model
