#include "main/dialogs/noteprops/BackgroundGrid.h"

#include <gtest/gtest.h>

namespace main {
namespace noteinfor {
namespace {

using Hit = BackgroundGrid::Hit;

// A 420-pixel control: cells of 120 x 84, columns at 15, 150, 285, rows at 15, 114, 213, 312.
TEST(BackgroundGridTest, CellsOfA420PixelControl) {
  const BackgroundGrid grid(420);
  EXPECT_EQ(grid.cellWidth(), 120);
  EXPECT_EQ(grid.cellHeight(), 84);
  const int32_t xs[] = {15, 150, 285};
  const int32_t ys[] = {15, 114, 213, 312};
  for (int32_t i = 0; i < kMaxBackgrounds; ++i) {
    const GridRect c = grid.cell(i);
    EXPECT_EQ(c.left, xs[i % 3]) << i;
    EXPECT_EQ(c.top, ys[i / 3]) << i;
    EXPECT_EQ(c.width, 120);
    EXPECT_EQ(c.height, 84);
  }
}

// The add cell's row counts: 2 pictures take one row, 3 two; 12 (no add cell) and more
// stay at four rows.
TEST(BackgroundGridTest, RowsAndHeightFollowTheEntries) {
  const BackgroundGrid grid(420);
  const struct {
    int32_t entries, rows;
  } cases[] = {{0, 1}, {2, 1}, {3, 2}, {8, 3}, {9, 4}, {11, 4}, {12, 4}, {13, 4}};
  for (const auto& c : cases) {
    EXPECT_EQ(BackgroundGrid::rows(c.entries), c.rows) << c.entries;
    EXPECT_EQ(grid.height(c.entries), c.rows * 99 + 15) << c.entries;
  }
}

TEST(BackgroundGridTest, NarrowControlsGetNoNegativeCells) {
  for (const int32_t width : {0, 30, 60}) {
    const BackgroundGrid grid(width);
    EXPECT_EQ(grid.cellWidth(), 0) << width;
    EXPECT_EQ(grid.cellHeight(), 0) << width;
    EXPECT_EQ(grid.hitTest(15, 15, 0).kind, Hit::kNothing) << width;
  }
}

// The badge square (s = 2 x trunc(84 x 0.05) + trunc(120 x 0.15) = 8 + 18 = 26) wins over
// its cell; the add cell only exists while fewer than 12 are listed; gaps hit nothing.
TEST(BackgroundGridTest, PressesHitBadgesCellsAndTheAddCell) {
  const BackgroundGrid grid(420);
  EXPECT_EQ(grid.badgeSquare(0).width, 26);
  const struct {
    int32_t x, y, entries;
    Hit::Kind kind;
    int32_t index;
  } cases[] = {
      {15, 15, 3, Hit::kPicture, 0},           // a cell's top left corner
      {134, 98, 3, Hit::kPicture, 0},          // its last pixel
      {135, 50, 3, Hit::kNothing, -1},         // the gap
      {60, 150, 3, Hit::kAdd, -1},             // the add cell after three pictures
      {200, 150, 3, Hit::kNothing, -1},        // the cell after the add cell
      {134 - 25, 15, 3, Hit::kBadge, 0},       // the badge square's left edge
      {134, 15 + 25, 3, Hit::kBadge, 0},
      {134 - 26, 15, 3, Hit::kPicture, 0},     // just left of it
      {300, 320, 12, Hit::kPicture, 11},
      {400, 320, 12, Hit::kBadge, 11},
      {60, 330, 12, Hit::kPicture, 9},
      {60, 150, 0, Hit::kNothing, -1},         // no pictures: the add cell is the first
      {60, 50, 0, Hit::kAdd, -1},
  };
  for (const auto& c : cases) {
    const Hit hit = grid.hitTest(c.x, c.y, c.entries);
    EXPECT_EQ(hit.kind, c.kind) << c.x << "," << c.y << " of " << c.entries;
    EXPECT_EQ(hit.index, c.index) << c.x << "," << c.y << " of " << c.entries;
  }
}

// Wide pictures fill the width unless too tall for it, tall ones the height unless too
// wide; the other side centred.
TEST(BackgroundGridTest, PicturesKeepTheirProportions) {
  const BackgroundGrid grid(420);  // cell 0 at (15, 15), 120 x 84
  const struct {
    int32_t w, h;
    GridRect want;
  } cases[] = {
      {240, 100, {15, 15 + (84 - 50) / 2, 120, 50}},    // wide and flat: full width
      {1000, 900, {15 + (120 - 93) / 2, 15, 93, 84}},   // wide but too tall: full height
      {100, 200, {15 + (120 - 42) / 2, 15, 42, 84}},    // tall: full height
      {100, 100, {15 + (120 - 84) / 2, 15, 84, 84}},    // square counts as tall
      {297, 210, {15, 15, 120, 84}},                    // the cell's own proportions
      {0, 10, {15, 15, 0, 0}},
  };
  for (const auto& c : cases) {
    const GridRect r = grid.fit(0, c.w, c.h);
    EXPECT_EQ(r.left, c.want.left) << c.w << "x" << c.h;
    EXPECT_EQ(r.top, c.want.top) << c.w << "x" << c.h;
    EXPECT_EQ(r.width, c.want.width) << c.w << "x" << c.h;
    EXPECT_EQ(r.height, c.want.height) << c.w << "x" << c.h;
  }
}

}  // namespace
}  // namespace noteinfor
}  // namespace main
