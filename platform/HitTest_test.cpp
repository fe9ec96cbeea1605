/*
 * Checks the four hit tests, mostly through tables of named cases run by one loop each. Many radii
 * come in pairs, one at or just above the true distance and one just below it, which pins the
 * limit from both sides. Segment cases also run with their ends swapped and must give the same
 * answer. Polygon cases go through a helper that turns two coordinate vectors into the call's
 * count and pointers.
 */
#include "platform/HitTest.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillora {
namespace {

// (3, 4) is exactly 5 from the origin, so 25 >= 25 holds, while 4.99 squared is about 24.9. Radius
// 0 still holds the centre itself.
TEST(HitTest, CircleCountsItsRimAsInside) {
  EXPECT_TRUE(isPointInCircle(3, 4, 0, 0, 5));
  EXPECT_FALSE(isPointInCircle(3, 4, 0, 0, 4.99f));
  EXPECT_TRUE(isPointInCircle(10, 10, 10, 10, 0));
}

// The box [10, 20] x [10, 14] against segments that pass it in every way.
TEST(HitTest, ASegmentNearABoxCountsWhateverItsEnds) {
  struct Case {
    const char* what;
    float x1, y1, x2, y2, r;
    bool near;
  };
  // At y = 16 the segment is parallel to the bottom side and 2 beyond it, so clipping rejects it
  // and the corner (10, 14) decides: 4 <= 2 * 2, but 4 > 1.9 * 1.9. An end at (8, 12) is 2 from
  // the left side yet sqrt(8) from the nearest corners, so only the test of the ends finds it.
  const Case kCases[] = {
      {"both ends outside, crossing the box", 0, 12, 30, 12, 0, true},
      {"both ends outside, crossing a corner diagonally", 5, 20, 25, 0, 0, true},
      {"one end inside", 15, 12, 40, 40, 0, true},
      {"wholly inside", 12, 11, 18, 13, 0, true},
      {"passing below, within r", 0, 16, 30, 16, 2, true},
      {"passing below, beyond r", 0, 16, 30, 16, 1.9f, false},
      // The nearest point of the box is its corner (20, 10), sqrt(8) from the segment.
      {"passing the corner diagonally, within r", 20, 6, 26, 12, 2.9f, true},
      {"passing the corner diagonally, beyond r", 20, 6, 26, 12, 2.8f, false},
      {"ending short of the box, within r of an end", 0, 12, 8, 12, 2, true},
      {"ending short of the box, beyond r", 0, 12, 7, 12, 2.9f, false},
      {"a point on a side", 20, 12, 20, 12, 0, true},
      {"a point beside it", 23, 12, 23, 12, 2.9f, false},
      {"vertical, crossing", 15, 0, 15, 30, 0, true},
      {"vertical, beside", 21, 0, 21, 30, 0.9f, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(isSegmentNearBox(c.x1, c.y1, c.x2, c.y2, c.r, 10, 10, 20, 14), c.near);
    // Swapped ends flip the sign of each non-zero p[i], so a side that raised t0 now lowers t1.
    EXPECT_EQ(isSegmentNearBox(c.x2, c.y2, c.x1, c.y1, c.r, 10, 10, 20, 14), c.near);
  }
}

TEST(HitTest, SegmentUsesTheLineBetweenItsEndsAndTheEndsBeyond) {
  struct Case {
    const char* what;
    float px, py, x1, y1, x2, y2, r;
    bool near;
  };
  // The slanted case has cross = 4 * 4 - 8 * 4 = -16 and length2 = 80, so the squared distance is
  // 256 / 80 = 3.2, just under 1.8 * 1.8 = 3.24.
  const Case kCases[] = {
      {"beside the middle, at r", 5, 2, 0, 0, 10, 0, 2, true},
      {"beside the middle, beyond r", 5, 2, 0, 0, 10, 0, 1.9f, false},
      {"slanted, perpendicular distance", 0, 2, -4, -2, 4, 2, 1.8f, true},  // distance 1.789
      {"beyond the end, within r of it", 12, 0, 0, 0, 10, 0, 2, true},
      // Within 2 of the line but sqrt(5) from the end: the end decides.
      {"beyond the end, near the line only", 12, 1, 0, 0, 10, 0, 2, false},
      {"beyond the start", -1, 1, 0, 0, 10, 0, 1.5f, true},
      {"beyond the start, near the line only", -2, 1, 0, 0, 10, 0, 2, false},
      {"segment of length 0", 3, 5, 3, 3, 3, 3, 2, true},
      {"segment of length 0, beyond r", 3, 5, 3, 3, 3, 3, 1.9f, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(isPointNearSegment(c.px, c.py, c.x1, c.y1, c.x2, c.y2, c.r), c.near);
    // The same segment walked the other way.
    EXPECT_EQ(isPointNearSegment(c.px, c.py, c.x2, c.y2, c.x1, c.y1, c.r), c.near);
  }
}

// Corner i is (xs[i], ys[i]); both vectors need the same length, as inside() takes the count from
// xs alone.
struct Polygon {
  std::vector<float> xs;
  std::vector<float> ys;
};

// The y array goes first; both arrays have the same type, so swapping them would still compile.
bool inside(const Polygon& polygon, float px, float py) {
  return isPointInPolygon(static_cast<int32_t>(polygon.xs.size()), polygon.ys.data(), px, py,
                          polygon.xs.data());
}

TEST(HitTest, PolygonUsesNonZeroWinding) {
  // Crossings on both sides of the point count, so at the centre the sum is 2 for square, -2 for
  // clockwise and 4 for squareTwice; outside, the two sides cancel to 0.
  const Polygon square{{0, 10, 10, 0}, {0, 0, 10, 10}};
  const Polygon clockwise{{0, 0, 10, 10}, {0, 10, 10, 0}};
  const Polygon squareTwice{{0, 10, 10, 0, 0, 10, 10, 0}, {0, 0, 10, 10, 0, 0, 10, 10}};
  // The pentagram's centre is wound twice: inside by non-zero winding, not by even-odd.
  const Polygon pentagram{{0, 6, -9.5f, 9.5f, -6}, {10, -8, 3, 3, -8}};
  struct Case {
    const char* what;
    const Polygon& polygon;
    float px, py;
    bool in;
  };
  const Case kCases[] = {
      {"square, centre", square, 5, 5, true},
      {"square, right of it", square, 15, 5, false},
      {"square, left of it", square, -1, 5, false},
      {"square, above it", square, 5, -3, false},
      {"clockwise square, centre", clockwise, 5, 5, true},
      {"square walked twice, centre", squareTwice, 5, 5, true},
      {"square walked twice, outside", squareTwice, 11, 5, false},
      {"pentagram, centre", pentagram, 0, 0, true},
      {"pentagram, a point of the star", pentagram, 0, 8, true},
      {"pentagram, between two points", pentagram, 0, -9, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(inside(c.polygon, c.px, c.py), c.in);
  }
}

TEST(HitTest, CornerOnTheScanLineCountsOnce) {
  const Polygon diamond{{0, 5, 0, -5}, {-5, 0, 5, 0}};
  // The corners before and after (0, 0) both have y = -5, so touching the line adds no crossing.
  const Polygon apexOnLine{{0, 5, -5}, {0, -5, -5}};  // touches y = 0 from below
  // An L whose horizontal edge (0,5)-(5,5) lies on the scan line y = 5.
  const Polygon ell{{0, 0, 5, 5, 10, 10}, {10, 5, 5, 0, 0, 10}};
  struct Case {
    const char* what;
    const Polygon& polygon;
    float px, py;
    bool in;
  };
  // For ell at (7, 5), the edge on the line counts once, where (5, 5) leaves for (5, 0), and the
  // side x = 10 counts once more: 1 + 1 = 2, inside. From (12, 5) the same two give 1 - 1 = 0.
  const Case kCases[] = {
      {"diamond, centre on the line through two corners", diamond, 0, 0, true},
      {"diamond, right of both corners", diamond, 10, 0, false},
      {"diamond, left of both corners", diamond, -10, 0, false},
      {"corner touching the line, left", apexOnLine, -3, 0, false},
      {"corner touching the line, right", apexOnLine, 3, 0, false},
      {"edge on the line, point left of the shape", ell, -3, 5, false},
      {"edge on the line, point inside", ell, 7, 5, true},
      {"edge on the line, point right of the shape", ell, 12, 5, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(inside(c.polygon, c.px, c.py), c.in);
  }
}

TEST(HitTest, FewerThanThreeCornersHoldNothing) {
  const float xs[] = {0, 10, 10};
  const float ys[] = {0, 0, 10};
  EXPECT_FALSE(isPointInPolygon(2, ys, 5, 0, xs));
  // The count is tested before either array is read, so null arrays are fine here.
  EXPECT_FALSE(isPointInPolygon(0, nullptr, 0, 0, nullptr));
  EXPECT_TRUE(isPointInPolygon(3, ys, 8, 2, xs));
}

}  // namespace
}  // namespace quillora
