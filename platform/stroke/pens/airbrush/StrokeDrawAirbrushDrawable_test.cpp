// The airbrush's deposit law and renderers: the opacity of a point from flow, speed,
// width and size (and what it makes of a width of 0 or a time that does not make a
// number), the rows of dabs along a segment and what they leave out, drawing a stored
// object of width 0 or of absurd coordinates in bounded time, the composite with the
// coverage as the alpha, and the grey silhouette.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/bitmap/BitmapTestSupport.h"
#include "platform/bitmap/DrawBitmapCache.h"
#include "platform/bitmap/wBitmap16.h"
#include "platform/stroke/pens/airbrush/StrokeDrawAirbrush.h"
#include "platform/stroke/engine/StrokeTestSupport.h"

namespace quillora {
namespace stroke {
namespace {

using Drawable = StrokeDrawAirbrush::Drawable;
using Point = StrokeDrawAirbrush::Point;
using Object = StrokeDrawAirbrush::MyObject;

CArray<Point> pointsOf(std::initializer_list<Point> list) {
  CArray<Point> out;
  for (const Point& p : list) out.Add(p);
  return out;
}

// A cleared coverage of width x height with a colour renderer of the line width on it.
struct Canvas {
  Canvas(int width, int height, float lineWidth, uint32_t colour = 0xFF000000)
      : coverage(wCalcBitmap8::create(width, height)),
        drawable(new Drawable(colour, lineWidth, PenDrawable::kColourEdge, coverage, Matrix23())) {}
  // Declared before the drawable because members are initialised in declaration order and the
  // drawable's initialiser reads this one. Both point at the same bitmap, so a test can read what
  // was laid or plant coverage by hand.
  Ptr<wCalcBitmap8> coverage;
  Ptr<Drawable> drawable;
};

// A bitmap holding the given dabs laid one after the other as the airbrush lays them.
struct Dab {
  float x;
  float y;
  // What this single dab lays, after the point's opacity has been split over its row: 50 over 5
  // dabs is 10.
  uint8_t amount;
};
// Builds the expected picture without renderPoints: positions and amounts come from the test's own
// table, while overlaps add up through the same deposit table the renderer uses. An empty list
// gives the checksum of an untouched bitmap.
uint32_t checksumOfDabs(int width, int height, float radius, const std::vector<Dab>& dabs) {
  Ptr<bitmap::wBitmap8> b = bitmap::testsupport::filledBitmap8(width, height, 0);
  for (const Dab& d : dabs) {
    IRect unused;
    b->AddCircle(unused, d.x, d.y, radius, d.amount, Drawable::depositTable());
  }
  return bitmap::testsupport::checksum(*b);
}

// The base is the share of transparency that survives one millisecond, the tenth root of 1 - flow
// / 255. At flow 128 ten milliseconds leave 127 / 255, so the base is about 0.9327.
TEST(StrokeDrawAirbrushLaw, TheDepositBaseFollowsTheFlow) {
  EXPECT_EQ(StrokeDrawAirbrush::depositBaseOf(0), 1.0f) << "no flow: all transparency survives";
  EXPECT_EQ(StrokeDrawAirbrush::depositBaseOf(255), 0.0f);
  EXPECT_NEAR(StrokeDrawAirbrush::depositBaseOf(128), std::pow(127.0 / 255.0, 0.1), 1e-7);
  EXPECT_NEAR(StrokeDrawAirbrush::depositBaseOf(10), std::pow(245.0 / 255.0, 0.1), 1e-7);
  EXPECT_EQ(StrokeDrawAirbrush::depositBaseOf(-4), 1.0f) << "flow outside 0..255 is held to it";
  EXPECT_EQ(StrokeDrawAirbrush::depositBaseOf(4000), 0.0f);
}

// The time is distance / speed, here 10 / 0.5 = 20 ms. What is laid is (1 - base^time) / width *
// 255, cut to a whole number and held to 0..255: 0.7520 / 4 * 255 = 47.9 gives 47.
TEST(StrokeDrawAirbrushLaw, TheOpacityOfAPoint) {
  const float half = StrokeDrawAirbrush::depositBaseOf(128);
  // The result is an integer and C++ leaves the conversion of a NaN to one undefined, so a time
  // that is not a number has to end as 0 before that step.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    float base;
    // The divisor of the paint: a width of 0 makes infinity when there is paint and 0 / 0 when
    // there is none, which is why the two rows of width 0 expect different ends of the range.
    float width;
    float dist;
    // Pixels per millisecond. At -0.5 the time is -20 ms and the formula gives about -193, whose
    // low 8 bits would read as 63; the expected value is 0.
    float speed;
    // Zero or a negative size scales the result by its absolute value, and a positive one is
    // ignored. The scaling comes after the cut to a whole number: -2 makes 47 * 2 = 94, not the 95
    // that 2 * 47.9 would give.
    float size;
    int opacity;
  };
  const Case kCases[] = {
      {"flow 0 lays nothing", 1.0f, 4.0f, 10.0f, 0.5f, -1.0f, 0},
      {"flow 255: 255 / width whatever the time", 0.0f, 4.0f, 10.0f, 0.5f, -1.0f, 63},
      {"flow 255, a narrow tip: at most 255", 0.0f, 0.5f, 10.0f, 0.5f, -1.0f, 255},
      {"flow 255, no distance: no time, no paint", 0.0f, 4.0f, 0.0f, 0.5f, -1.0f, 0},
      // 20 ms at half flow: 1 - (127/255)^2 = 0.7520 of the transparency, / 4 * 255.
      {"half flow for 20 ms", half, 4.0f, 10.0f, 0.5f, -1.0f, 47},
      {"a size of 0 gives 0", half, 4.0f, 10.0f, 0.5f, 0.0f, 0},
      {"a size of -2 doubles", half, 4.0f, 10.0f, 0.5f, -2.0f, 94},
      {"a touch's positive size leaves it", half, 4.0f, 10.0f, 0.5f, 30.0f, 47},
      {"width 0 with paint: the most, not NaN", half, 0.0f, 10.0f, 0.5f, -1.0f, 255},
      {"width 0 without paint: 0, not NaN", 1.0f, 0.0f, 10.0f, 0.5f, -1.0f, 0},
      {"a time running backwards gives no paint, not its low 8 bits", half, 4.0f, 10.0f, -0.5f, -1.0f, 0},
      {"a speed that is not a number", half, 4.0f, 10.0f, nan, -1.0f, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(StrokeDrawAirbrush::opacityOf(c.base, c.width, c.dist, c.speed, c.size), c.opacity);
  }
}

// Dabs are at most a quarter of the width apart, so 10 pixels at width 8 take 10 / 2 = 5. The row
// begins on the end point and stops one step short of the start, so the joint between two segments
// is not painted twice. Each dab gets the opacity divided by the number of dabs, but at least 1.
TEST(StrokeDrawAirbrushDrawable, ASegmentIsARowOfDabsFromItsEndTowardsItsStart) {
  struct Case {
    const char* what;
    float width;
    // Its flag decides whether the segment exists: 0 goes on to the next point, 1 ends the run.
    // Its opacity matters only when both points share one place, where an equal opacity lays
    // nothing.
    Point from;
    // The end point alone gives the opacity of the row: in the first case 50 is shared out and the
    // start's 200 plays no part.
    Point to;
    std::vector<Dab> dabs;
  };
  // Radius 4 (width 8): dabs at most 2 pixels apart, of radius 4 + the rim.
  const Case kCases[] = {
      {"10 pixels: 5 dabs of A / 5", 8.0f, {0, 20, 15, 200}, {0, 30, 15, 50},
       {{30, 15, 10}, {28, 15, 10}, {26, 15, 10}, {24, 15, 10}, {22, 15, 10}}},
      {"opacity 3 over 5 dabs: dabs of 1, not 0", 8.0f, {0, 20, 15, 200}, {0, 30, 15, 3},
       {{30, 15, 1}, {28, 15, 1}, {26, 15, 1}, {24, 15, 1}, {22, 15, 1}}},
      {"opacity 0 still lays dabs of 1", 8.0f, {0, 20, 15, 200}, {0, 30, 15, 0},
       {{30, 15, 1}, {28, 15, 1}, {26, 15, 1}, {24, 15, 1}, {22, 15, 1}}},
      {"a short segment: one dab at its end", 8.0f, {0, 20, 15, 9}, {0, 21, 16, 90}, {{21, 16, 90}}},
      {"the same place with another opacity: one dab", 8.0f, {0, 20, 15, 9}, {0, 20, 15, 90}, {{20, 15, 90}}},
      {"the same place and opacity: nothing", 8.0f, {0, 20, 15, 90}, {0, 20, 15, 90}, {}},
      {"a run's end does not join the next point", 8.0f, {1, 20, 15, 90}, {0, 30, 15, 90}, {}},
      {"a diagonal of 5 at radius 2: 5 dabs", 4.0f, {0, 10, 10, 60}, {0, 13, 14, 60},
       {{13, 14, 12},
        {13 + 1 * -3.0f / 5, 14 + 1 * -4.0f / 5, 12},
        {13 + 2 * -3.0f / 5, 14 + 2 * -4.0f / 5, 12},
        {13 + 3 * -3.0f / 5, 14 + 3 * -4.0f / 5, 12},
        {13 + 4 * -3.0f / 5, 14 + 4 * -4.0f / 5, 12}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Canvas canvas(48, 32, c.width);
    // The box goes in as the clip and comes back as the area laid, so it starts unbounded to leave
    // nothing out.
    IRect box = IRect::unbounded();
    canvas.drawable->renderPoints(pointsOf({c.from, c.to}), 0, -1, box);
    // Half the width plus a rim of one pixel: width 8 gives 5.
    const float radius = c.width * 0.5f + 1.0f;
    EXPECT_EQ(bitmap::testsupport::checksum(*canvas.coverage), checksumOfDabs(48, 32, radius, c.dabs));
    // Stays as constructed when a case has no dabs, so the renderer must then turn its unbounded
    // box into this same value.
    IRect expected;
    for (const Dab& d : c.dabs) {
      // Only the box that AddCircle returns is wanted here; a fresh bitmap for each dab keeps
      // earlier paint out of the answer.
      Ptr<bitmap::wBitmap8> scratch = bitmap::testsupport::filledBitmap8(48, 32, 0);
      IRect dab;
      expected.unite(scratch->AddCircle(dab, d.x, d.y, radius, d.amount, Drawable::depositTable()));
    }
    EXPECT_EQ(box, expected);
  }
}

// A call that starts at point i must look back to point i - 1 for the segment between them.
// Without that, a count of 1 would lay nothing, since the first point of a run has no dab of its
// own.
TEST(StrokeDrawAirbrushDrawable, DrawingFromALaterPointJoinsThePointBefore) {
  const CArray<Point> points = pointsOf({{0, 5, 10, 40}, {0, 15, 10, 40}, {0, 25, 10, 40}, {1, 35, 10, 40}});
  Canvas whole(48, 20, 8.0f), pieces(48, 20, 8.0f);
  IRect box = IRect::unbounded();
  whole.drawable->renderPoints(points, 0, -1, box);
  for (int i = 0; i < points.GetSize(); ++i) {
    // A new box for each call: the last one came back shrunk to its own piece and would clip the
    // next.
    IRect piece = IRect::unbounded();
    pieces.drawable->renderPoints(points, i, 1, piece);
  }
  EXPECT_EQ(bitmap::testsupport::checksum(*pieces.coverage), bitmap::testsupport::checksum(*whole.coverage))
      << "as the live stroke draws point by point";
}

// The ink is laid over the pixel with straight, not premultiplied, alpha: half coverage over
// nothing keeps the colour 204080 whole. Over white, red is (32 * 128 + 255 * 127) / 255 = 143, or
// 0x8F. Over alpha 100, coverage 250 gives 250 + 100 * 5 / 255, about 252.
TEST(StrokeDrawAirbrushDrawable, CoverageIsTheAlphaWithNoCap) {
  struct Case {
    const char* what;
    uint8_t coverage;
    uint32_t under;
    uint32_t expected;
  };
  // Ink 0x40204080: its alpha byte is not used.
  const Case kCases[] = {
      {"full coverage writes the opaque ink", 255, 0x12345678, 0xFF204080},
      {"half over nothing", 128, 0x00000000, 0x80204080},
      {"half over white", 128, 0xFFFFFFFF, 0xFF8F9FBF},
      {"250 over alpha 100: 252, not capped", 250, 0x640000FF, 0xFC1F3F81},
      {"no coverage leaves the pixel", 0, 0x12345678, 0x12345678},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Canvas canvas(3, 1, 4.0f, 0x40204080);
    // Only the middle pixel is covered, so its left neighbour shows that Draw leaves uncovered
    // pixels as they were.
    canvas.coverage->row(0)[1] = c.coverage;
    Ptr<bitmap::wBitmap32> target = bitmap::testsupport::filledBitmap32(3, 1, c.under);
    canvas.drawable->Draw(target.get(), IRect(0, 0, 3, 1), 0, 0);
    EXPECT_EQ(target->row(0)[1], c.expected);
    EXPECT_EQ(target->row(0)[0], c.under);
  }
}

TEST(StrokeDrawAirbrushDrawable, TheGreySilhouetteIsALineOfTheRadius) {
  Ptr<wCalcBitmap8> coverage = wCalcBitmap8::create(40, 20);
  Ptr<StrokeDrawAirbrush::DrawableGray> grey = new StrokeDrawAirbrush::DrawableGray(6.0f, coverage, Matrix23());
  IRect box = IRect::unbounded();
  grey->renderPoints(pointsOf({{0, 10, 10, 1}, {1, 30, 10, 1}}), 0, -1, box);
  // The reference is drawn with the bitmap's own circle and line at half the width, 6 / 2 = 3,
  // with a circle at the first point and then the line to the second.
  Ptr<wCalcBitmap8> line = wCalcBitmap8::create(40, 20);
  line->Clear();
  IRect expected;
  line->DrawCircle1(expected, 10, 10, 3.0f, 3.0f, nullptr);
  line->DrawLine(expected, 10, 10, 3.0f, 30, 10, 3.0f, 3.0f, nullptr);
  EXPECT_EQ(bitmap::testsupport::checksum(*coverage), bitmap::testsupport::checksum(*line));
  EXPECT_EQ(coverage->row(10)[12], 255) << "the opacity of 1 does not matter";
}

// A stored record of width 0 or with points far off the page: drawing lays only the dabs
// that reach the view and ends.
TEST(StrokeDrawAirbrushDrawable, AWidthOf0OrAbsurdPointsDrawInBoundedTime) {
  // The number of dabs must not follow length over spacing: 2e7 pixels at a quarter of a width of
  // 1e-30 would ask for about 8e37 of them.
  testsupport::Watchdog watchdog(std::chrono::seconds(60), "drawing a degenerate airbrush object");
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    float width;
    std::vector<Point> points;
  };
  const Case kCases[] = {
      {"width 0 across the view", 0.0f, {{0, 2, 5, 200}, {1, 38, 25, 200}}},
      {"width 0 from far off", 0.0f, {{0, -1e30f, 10, 200}, {1, 1e30f, 12, 200}}},
      {"width 1e-30", 1e-30f, {{0, -1e7f, 10, 200}, {1, 1e7f, 12, 200}}},
      {"a negative width", -6.0f, {{0, 2, 5, 200}, {1, 38, 25, 200}}},
      {"an infinite width", inf, {{0, 2, 5, 200}, {1, 38, 25, 200}}},
      {"an infinite point", 4.0f, {{0, 2, 5, 200}, {1, inf, 25, 200}}},
  };
  bitmap::DrawBitmapCache cache;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Ptr<Object> object = new Object(0, c.width, 0xFF000000, 0);
    for (const Point& p : c.points) object->addPoint(p);
    Ptr<bitmap::wBitmap32> target = bitmap::testsupport::filledBitmap32(40, 30, 0xFFFFFFFF);
    // Made anew for each case because Draw changes it from the clip into the area drawn, which
    // must be empty or lie within the target.
    IRect area(0, 0, 40, 30);
    EXPECT_EQ(object->Draw(target.get(), -1, Matrix23(), area, &cache), 1);
    EXPECT_TRUE(area.isEmpty() || (area.left >= 0 && area.top >= 0 && area.right <= 40 && area.bottom <= 30));
  }
  // Width 0 still lays a faint trail of dabs of the rim's radius.
  Ptr<Object> trail = new Object(0, 0.0f, 0xFF000000, 0);
  trail->addPoint(Point{0, 2, 15, 255});
  trail->addPoint(Point{1, 38, 15, 255});
  Ptr<bitmap::wBitmap32> target = bitmap::testsupport::filledBitmap32(40, 30, 0);
  IRect area(0, 0, 40, 30);
  trail->Draw(target.get(), -1, Matrix23(), area, &cache);
  // Half of width 0 plus the rim gives a radius of 1: row 15, on the axis, gets paint and row 17,
  // two pixels away, gets none.
  EXPECT_GT(bitmap::testsupport::alpha(*target, 20, 15), 0u);
  EXPECT_EQ(bitmap::testsupport::alpha(*target, 20, 17), 0u);
}

}  // namespace
}  // namespace stroke
}  // namespace quillora
