// The page's drop shadow on a 600-pixel-wide bitmap (blur radius 2, a tile of 8 x 8):
// where each of the nine pieces lands, that the top and left pieces stop where the page
// begins, and alpha 64 within the depth beside and under the page.
#include "main/view/PageShadow.h"

#include <gtest/gtest.h>

namespace main {
namespace view {
namespace {

using quillora::Ptr;
using quillora::bitmap::wBitmap32;

uint32_t alphaOf(uint32_t pixel) { return pixel >> 24; }

TEST(PageShadowTile, ACoreOfAlpha64FadingToNothingAtItsCorners) {
  PageShadow shadow;
  Ptr<wBitmap32> target = wBitmap32::create(600, 100);
  target->Clear();
  shadow.draw(target.get(), 50, 20, 100, 40, 1);
  ASSERT_EQ(shadow.radius(), 2);
  const wBitmap32* tile = shadow.tile();
  ASSERT_NE(tile, nullptr);
  ASSERT_EQ(tile->width(), 8);
  auto a = [&](int x, int y) { return alphaOf(tile->row(y)[x]); };
  for (int y = 2; y < 6; ++y) {
    for (int x = 2; x < 6; ++x) EXPECT_EQ(a(x, y), 64u) << x << "," << y;
  }
  // Nothing at the radius from the discs' centres (2, 2) and (6, 6), whose edge the
  // tile's last row and column fall short of.
  EXPECT_EQ(a(0, 0), 0u);
  EXPECT_EQ(a(0, 2), 0u);
  EXPECT_EQ(a(2, 0), 0u);
  // Outwards from the core the shadow only fades.
  for (int x = 5; x < 7; ++x) EXPECT_GE(a(x, 3), a(x + 1, 3)) << x;
  EXPECT_LE(a(3, 0), a(3, 1));
  EXPECT_LE(a(3, 1), a(3, 2));
  EXPECT_GT(a(7, 3), 0u);
  EXPECT_LT(a(7, 3), 64u);
  // Only black.
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) EXPECT_EQ(tile->row(y)[x] & 0xFFFFFFu, 0u);
  }
  // Cached while the radius stays; made again for another.
  shadow.draw(target.get(), 50, 20, 100, 40, 1);
  EXPECT_EQ(shadow.tile(), tile);
  Ptr<wBitmap32> wide = wBitmap32::create(900, 100);
  wide->Clear();
  shadow.draw(wide.get(), 50, 20, 100, 40, 1);
  EXPECT_EQ(shadow.radius(), 3);
  EXPECT_EQ(shadow.tile()->width(), 12);
}

// The nine pieces around the page (x, y, w, h) = (50, 20, 100, 40) at depth 2 on a
// 1,500-pixel-wide bitmap (radius 5, a tile of 20 x 20): each piece's first and last row
// or column, and the pixels just past them.
TEST(PageShadowFrame, EachPieceLandsBesideThePageAndStopsWhereItBegins) {
  const int x = 50, y = 20, w = 100, h = 40, d = 2, r = 5, e = r - d;
  PageShadow shadow;
  Ptr<wBitmap32> target = wBitmap32::create(1500, 100);
  target->Clear();
  shadow.draw(target.get(), x, y, w, h, d);
  ASSERT_EQ(shadow.radius(), r);
  const wBitmap32* tile = shadow.tile();
  ASSERT_NE(tile, nullptr);
  auto t = [&](int tx, int ty) { return alphaOf(tile->row(ty)[tx]); };
  const int sx = x + d, sy = y + d;  // the shifted rectangle
  struct Case {
    const char* where;
    int px, py;
    uint32_t alpha;
  };
  const Case cases[] = {
      // Within the depth: the darkest shadow, the corner once.
      {"right, inside the depth", x + w, y + h / 2, 64},
      {"right, inside, top row", x + w + d - 1, y, 64},
      {"under, inside the depth", x + w / 2, y + h + d - 1, 64},
      {"under, inside, first column", x, y + h, 64},
      {"corner inside the depth", x + w + d - 1, y + h + d - 1, 64},
      // Nothing on the page itself, away from the top-left corner piece.
      {"on the page", x + 10, y + 10, 0},
      {"the page's left column", x, y + h / 2, 0},
      {"the page's top row", x + w / 2, y, 0},
      // Top and left edges: r - d rows (columns) ending just before the page, the
      // tile's faint outer part.
      {"top edge, first row", x + w / 2, sy - r, t(r, 0)},
      {"top edge, last row", x + w / 2, y - 1, t(r, e - 1)},
      {"above the top edge", x + w / 2, sy - r - 1, 0},
      {"left edge, first column", sx - r, y + h / 2, t(0, r)},
      {"left edge, last column", x - 1, y + h / 2, t(e - 1, r)},
      {"left of the left edge", sx - r - 1, y + h / 2, 0},
      // Right and bottom edges: r columns (rows) from the shifted rectangle's far side.
      {"right edge, first column", sx + w, y + h / 2, t(3 * r, r)},
      {"right edge, last column", sx + w + r - 1, y + h / 2, t(4 * r - 1, r)},
      {"past the right edge", sx + w + r, y + h / 2, 0},
      {"right edge's first row", sx + w, sy, t(3 * r, r)},
      {"above the right edge", sx + w, sy - 1, t(3 * r, r - 1)},  // the top-right corner piece
      {"bottom edge, first row", x + w / 2, sy + h, t(r, 3 * r)},
      {"bottom edge, last row", x + w / 2, sy + h + r - 1, t(r, 4 * r - 1)},
      {"under the bottom edge", x + w / 2, sy + h + r, 0},
      // Corners: the tile's corner areas.
      {"bottom-right corner", sx + w + 1, sy + h + 1, t(3 * r + 1, 3 * r + 1)},
      {"bottom-right corner's far pixel", sx + w + r - 1, sy + h + r - 1, t(4 * r - 1, 4 * r - 1)},
      {"bottom-left corner", sx - 2, sy + h + 1, t(r - 2, 3 * r + 1)},
      {"top-right corner", sx + w + 1, sy - 2, t(3 * r + 1, r - 2)},
  };
  for (const Case& c : cases) EXPECT_EQ(alphaOf(target->row(c.py)[c.px]), c.alpha) << c.where;
  // The pieces are not all empty: the table would hold with no shadow at all.
  EXPECT_GT(t(r, e - 1), 0u);
  EXPECT_LT(t(r, e - 1), 64u);
  EXPECT_EQ(t(3 * r, r), 64u) << "the right edge starts darkest";
  EXPECT_GT(t(4 * r - 1, r), 0u);
  EXPECT_GT(t(3 * r + 1, 3 * r + 1), 0u);
}

// A depth past the radius leaves no top or left piece; depth 0 none within.
TEST(PageShadowFrame, DeepOrFlatShadows) {
  const int x = 50, y = 20, w = 100, h = 40;
  struct Case {
    int depth;
    int px, py;
    uint32_t alpha;
    const char* where;
  };
  const Case cases[] = {
      {3, x - 1, y + h / 2, 0, "deep: nothing left of the page"},
      {3, x + w / 2, y - 1, 0, "deep: nothing above"},
      {3, x + w + 2, y + h + 2, 64, "deep: within the depth"},
      {0, x + w / 2, y + h / 2, 0, "flat: nothing under the page"},
  };
  for (const Case& c : cases) {
    PageShadow shadow;
    Ptr<wBitmap32> target = wBitmap32::create(600, 100);
    target->Clear();
    shadow.draw(target.get(), x, y, w, h, c.depth);
    EXPECT_EQ(alphaOf(target->row(c.py)[c.px]), c.alpha) << c.where;
  }
  // Flat: the right edge starts at the page's right side.
  PageShadow shadow;
  Ptr<wBitmap32> target = wBitmap32::create(600, 100);
  target->Clear();
  shadow.draw(target.get(), x, y, w, h, 0);
  EXPECT_EQ(alphaOf(target->row(y + h / 2)[x + w]), alphaOf(shadow.tile()->row(2)[6]));
  EXPECT_EQ(alphaOf(target->row(y - 1)[x + w / 2]), alphaOf(shadow.tile()->row(1)[2])) << "top edge, r rows";
}

}  // namespace
}  // namespace view
}  // namespace main
