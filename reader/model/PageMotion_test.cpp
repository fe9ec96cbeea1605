/*
 * Runs scrolling, flinging, zooming, touch and hit testing of a page view against a clock that the
 * tests set by hand. TestView fills a RowModel, supplies that clock and turns the redraw and
 * capture hooks into counters and a flag. A test puts the view into a state through its fields or
 * input calls, moves tick on, calls frame() where a motion has to advance, and compares row,
 * anchor and state. The anchor is the point of the current row that lies at the window's centre,
 * in page units, so distances in pixels are divided by the zoom before they are compared with it.
 */
#include "reader/model/PageMotion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace reader::model {
namespace {

const PageSize kLetter = {612, 792};
constexpr float K = PageMotion::kFlingK;

// A page view with a fake tick and counted redraws, over pages in one layout.
class TestView : public PageMotion {
 public:
  // The base receives `model` before that member is constructed, so the base constructor may keep
  // the reference but not read through it; the body fills the model afterwards. A selector of 0
  // means fit width, a negative one fit page, and a positive one is a free zoom factor.
  explicit TestView(std::vector<PageSize> pages, float selector = 0, int32_t layout = kSinglePage,
                    Rect area = {0, 0, 800, 600})
      : PageMotion(model) {
    model.pageSizes = std::move(pages);
    model.fitWidthLayout = model.fitPageLayout = layout;
    model.setZoom(selector);
    // Assigned after setZoom, so this layout is the one in force when the rows are built.
    model.zoomLayout = layout;
    model.buildRows();
    setClient(area);
    // The lambda reads tick through `this` at each call, so changing the field is enough to move
    // time. It also ties the view to its address: a copied view would still read the first one's
    // tick.
    clock = [this] { return tick; };
  }
  // One frame as a paint lays it out.
  Point frame() {
    Point origin;
    computeZoom(nullptr, &origin);
    return origin;
  }
  // Asks for no origin: tests use this for the scale alone and call frame() where a motion has to
  // take its step.
  float zoom() { return computeZoom(nullptr, nullptr); }

  RowModel model;
  uint32_t tick = 10000;
  int redraws = 0;
  int invalidations = 0;
  bool captured = false;

 protected:
  // Nothing paints in answer to a request, so a test has to call frame() itself for every step of
  // a motion.
  void armRedraw() override { ++redraws; }
  void invalidate() override { ++invalidations; }
  void captureInput() override { captured = true; }
  void releaseInput() override { captured = false; }
  // Reads a plain flag, which lets a test clear it and so act out the loss of the mouse in
  // mid-drag.
  bool holdsCapture() const override { return captured; }
};

std::vector<PageSize> pages(int n, PageSize size = kLetter) { return std::vector<PageSize>(static_cast<size_t>(n), size); }

// Each move gives velocity = (speed + 2 * old velocity) / 3, where speed is whole pixels per
// millisecond with the fraction dropped. Moves of 30 and then 60 px, 10 ms apart, give speeds 3
// and 6, so the velocity goes from 0 to 1 and then to 8/3. With no time between two moves there is
// no speed to take, so 50 px at 0 ms and 30 px at 10 ms count as 80 / 10 = 8.
TEST(PageMotion, DragVelocityIsSmoothedOverIntegerSpeeds) {
  struct Move {
    uint32_t dt;
    int32_t dy;
  };
  struct Case {
    const char* what;
    std::vector<Move> moves;
    float velocityY;
  };
  const Case kCases[] = {
      {"one move: a third of the speed", {{10, 30}}, 1.0f},
      {"two moves: the older weighs twice", {{10, 30}, {10, 60}}, (6.0f + 2.0f * 1.0f) / 3},
      {"integer speed: 29 px in 10 ms is 2", {{10, 29}}, 2.0f / 3},
      {"a move in the same tick adds to the next", {{0, 50}, {10, 30}}, 8.0f / 3},
      {"upwards is negative", {{5, -50}}, -10.0f / 3},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    TestView view(pages(5));
    view.beginDrag(400, 300);
    int32_t y = 300;
    for (const Move& m : c.moves) {
      view.tick += m.dt;
      y += m.dy;
      view.dragTo(400, y);
    }
    EXPECT_FLOAT_EQ(view.velocityY, c.velocityY);
    EXPECT_FLOAT_EQ(view.velocityX, 0);
  }
}

TEST(PageMotion, DragMovesTheAnchorOnlyWhileCaptured) {
  TestView view(pages(5));
  view.frame();
  view.beginDrag(400, 300);
  const float zoom = view.zoom();
  const float start = view.anchorY;
  view.tick += 16;
  view.dragTo(400, 200);
  // Dragging up by 100 px brings a point further down the row to the centre, so the anchor grows
  // by 100 / zoom.
  EXPECT_FLOAT_EQ(view.anchorY, start + 100 / zoom);
  EXPECT_GT(view.redraws, 0);
  view.captured = false;  // another window took the mouse
  view.dragTo(400, 100);
  EXPECT_FLOAT_EQ(view.anchorY, start + 100 / zoom);
}

// Whether a release flings depends on the smoothed velocity, and the zoom mode decides which axes
// take part. Fit width drops the horizontal part even when it is as fast as the vertical one.
TEST(PageMotion, SlowReleaseStopsFastFitWidthReleaseFlingsVerticallyOnly) {
  struct Case {
    const char* what;
    float selector;
    int32_t dx, dy;  // over 10 ms, three moves
    int32_t state;
    int32_t flags;
  };
  const Case kCases[] = {
      {"slow in fit width", 0, 0, 1, PageMotion::kIdle, 0},
      {"fast in fit width: vertical only", 0, 60, -60, PageMotion::kAnimating, PageMotion::kFlingY},
      {"fast in free zoom: both", 2, 60, -60, PageMotion::kAnimating, PageMotion::kFlingX | PageMotion::kFlingY},
      {"fast in fit page: no fling", -1, 0, -60, PageMotion::kIdle, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    TestView view(pages(20), c.selector);
    view.anchorY = 300;
    view.anchorX = 400;
    view.beginDrag(400, 300);
    for (int i = 1; i <= 3; ++i) {
      view.tick += 10;
      // Each of the three moves takes 10 ms. A dx of 60 gives 20 px a move, a speed of 2, and a
      // velocity of about 1.4 after the third. A dy of 1 gives 0, 0 and 1 px, which whole-number
      // speeds round down to 0, so the slow case ends with no velocity at all.
      view.dragTo(400 + i * c.dx / 3, 300 + i * c.dy / 3);
    }
    view.endDrag();
    EXPECT_FALSE(view.captured);
    EXPECT_EQ(view.motionState, c.state);
    if (c.state == PageMotion::kAnimating) {
      EXPECT_EQ(view.motionFlags, c.flags);
    }
  }
}

// The anchor follows from - amplitude * sin(t / K) with amplitude = velocity * K / zoom. The slope
// at t = 0 is then exactly the release velocity, so the document leaves the finger without a jump
// in speed.
TEST(PageMotion, FlingEasesOutAlongASineAndEndsAfterOneSecond) {
  TestView view(pages(200));
  view.selectRow(100);
  view.beginDrag(400, 300);
  // Written between beginDrag and endDrag in place of a measured velocity, so the expected curve
  // has round numbers. endDrag starts the fling from it.
  view.velocityY = -2.0f;  // upwards: the document moves on towards its end
  view.endDrag();
  ASSERT_EQ(view.motionState, PageMotion::kAnimating);
  EXPECT_EQ(view.flingTimeY, PageMotion::kNoEdge) << "200 pages: no edge within reach";
  const float zoom = view.zoom();
  const float amplitude = -2.0f * K / zoom;
  const float from = view.dragAnchorY;
  const int32_t fromRow = view.dragRow;
  // 0 checks that the first step does not jump, and 999 that the fling still runs just before its
  // last millisecond.
  for (uint32_t t : {0u, 100u, 500u, 999u}) {
    SCOPED_TRACE(t);
    view.tick = view.motionTick + t;
    view.frame();
    float expected = from - amplitude * std::sin(t / K);
    int32_t row = fromRow;
    // The raw formula may run past the end of the row where the drag began. This moves row and
    // offset on together to the row that holds the point, the form in which the view keeps its own
    // position.
    view.normalizeRowOffset(row, expected, zoom);
    EXPECT_EQ(view.model.currentRow, row);
    EXPECT_NEAR(view.anchorY, expected, 1e-2);
    EXPECT_EQ(view.motionState, PageMotion::kAnimating);
  }
  view.tick = view.motionTick + 1500;
  view.frame();
  EXPECT_EQ(view.motionState, PageMotion::kIdle) << "the step at t > 1000 is the last";
  // Travelled about 637 x speed pixels.
  const float travelled = (view.model.rowList[static_cast<size_t>(view.model.currentRow)].top + view.anchorY -
                           view.model.rowList[static_cast<size_t>(fromRow)].top - from) * zoom;
  // The distance adds up row tops and anchors without the gaps between rows. The tolerance of 30
  // px leaves room for the gaps crossed on a way of about 1273 px.
  EXPECT_NEAR(travelled, 2.0f * K, 30.0f);
}

// A fling that meets the document's edge goes on past it, slowed, and then hands over to a
// pull-back. Row 1 of 3 at this speed is close enough to the top to reach it within the second.
TEST(PageMotion, FlingTowardsTheTopOverrunsDampedThenPullsBackByHalves) {
  TestView view(pages(3));
  view.selectRow(1);
  view.frame();
  view.beginDrag(400, 300);
  view.velocityY = 3.0f;  // downwards: towards the document's top
  view.endDrag();
  const float zoom = view.zoom();
  const float g = view.pageGap / zoom;
  const float half = 600 / zoom * 0.5f;
  const float travel = -3.0f * K / zoom;
  // The way the anchor can go before the first row rests one gap below the window's top. That rest
  // is at half - g in row 0, and row 0 starts g + 792 above row 1, where the drag began. Both room
  // and travel are negative, as the anchor moves towards the top.
  const float room = half - g - view.dragAnchorY - (g + 792);
  ASSERT_EQ(view.dragRow, 1);
  ASSERT_LT(room, 0);
  ASSERT_GT(room, travel) << "the fling reaches the edge";
  // Solves travel * sin(t / K) = room for t. The asserts above keep room / travel between 0 and 1,
  // where asin is defined.
  const uint32_t edge = static_cast<uint32_t>(std::asin(room / travel) * K);
  EXPECT_EQ(view.flingTimeY, edge);

  // Past the edge: time ten times faster, a tenth of the motion.
  const uint32_t t = edge + 20;
  // At edge + 20 the sine is read at 10 * t - 9 * edge = edge + 200, and a tenth of the way from a
  // to b is added. At t = edge both forms give the same place, so the curve has no jump there.
  view.tick = view.motionTick + t;
  view.frame();
  const float a = -travel * std::sin(edge / K);
  const float b = -travel * std::sin((10.0f * t - 9.0f * edge) / K);
  float expected = view.dragAnchorY - (a + (b - a) / 10);
  int32_t expectedRow = view.dragRow;
  view.normalizeRowOffset(expectedRow, expected, zoom);
  EXPECT_EQ(view.model.currentRow, expectedRow);
  EXPECT_NEAR(view.anchorY, expected, 1e-2);
  EXPECT_EQ(view.motionFlags, PageMotion::kFlingY);

  // The compressed time reaches 1000: the fling becomes a pull-back.
  view.tick = view.motionTick + edge + (1000 - edge) / 10 + 1;
  view.frame();
  EXPECT_EQ(view.motionFlags & PageMotion::kFlingY, 0);
  const Point first = view.frame();
  ASSERT_GT(first.y, 10) << "overscrolled: ground above the first row";
  // At rest the first row's top is at y 10, so what is left above 10 is the overscroll.
  int32_t over = first.y - 10;
  while (view.motionState != PageMotion::kIdle) {
    const Point next = view.frame();
    const int32_t left = next.y - 10;
    // The extra pixel allows for the rounding of the origin to whole pixels.
    EXPECT_LE(std::abs(left), std::abs(over) / 2 + 1) << "each frame halves the overscroll";
    over = left;
  }
  EXPECT_EQ(view.frame().y, 10) << "at rest one gap below the top";
}

// Both axes start outside their bounds. At zoom 1 the anchor of -300 puts the row's left edge at
// 400 + 300 = 700 and its top at 300 + 300 = 600, while both belong at 10.
TEST(PageMotion, PullBackOfOneAxisWaitsForTheOtherToEnd) {
  TestView view(pages(3, {2000, 792}), 1);
  view.anchorX = -300;  // the row's left edge far right of the window's
  view.anchorY = -300;  // ground above the first row
  view.frame();
  EXPECT_EQ(view.motionState, PageMotion::kAnimating);
  EXPECT_EQ(view.motionFlags, PageMotion::kPullBackX) << "horizontal first, vertical waits";
  // The limit of 40 frames is far above what halving 690 px takes, and it turns a pull-back that
  // never ends into a failed expectation instead of a hang.
  for (int i = 0; i < 40 && view.motionFlags == PageMotion::kPullBackX; ++i) view.frame();
  view.frame();
  EXPECT_EQ(view.motionFlags, PageMotion::kPullBackY);
  for (int i = 0; i < 40 && view.motionState != PageMotion::kIdle; ++i) view.frame();
  EXPECT_EQ(view.motionState, PageMotion::kIdle);
  const Point rest = view.frame();
  EXPECT_EQ(rest, (Point{10, 10}));
}

// The size of a step depends on the sign of the direction and the scale, not on the number of
// notches. At fit width 100 px are about 78 page units.
TEST(PageMotion, ScrollStepMovesAHundredPixelsTimesTheScale) {
  struct Case {
    const char* what;
    float scale;
    float direction;
    int32_t startRow;
    float startY;  // page units
    float movedPixels;
  };
  const Case kCases[] = {
      {"one notch down", 1, -1, 2, 400, 100},
      {"three notches move as one", 1, -3, 2, 400, 100},
      {"one notch up", 1, 1, 2, 400, -100},
      {"scale 1.5", 1.5f, -1, 2, 400, 150},
      {"down at the first row starts from the rest position", 1, -1, 0, 0, 100},
      {"up at the last row starts from the rest position", 1, 1, 9, 2000, -100},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    TestView view(pages(10));
    view.model.scale = c.scale;
    view.model.setCurrentRow(c.startRow);
    view.anchorY = c.startY;
    // Set by hand so that the step has a running motion to stop.
    view.motionState = PageMotion::kAnimating;
    const float zoom = view.zoom();
    float from = c.startY;
    const float halfWindow = 600 / zoom * 0.5f;
    // At the two ends the step is measured from where the row rests at the window's edge, not from
    // the stored anchor. Row 0 with anchor 0 counts from about 235 units, half the window's
    // height; without this the first notch would be lost in ground outside the document.
    if (c.startRow == 0 && c.startY < halfWindow) from = halfWindow;
    if (c.startRow == 9 && c.startY > 792 - halfWindow) from = 792 - halfWindow;
    const float fromAbs = view.model.rowList[static_cast<size_t>(c.startRow)].top + from;
    view.scrollStep(c.direction);
    EXPECT_EQ(view.motionState, PageMotion::kIdle) << "a step stops a running motion";
    const int32_t row = view.model.currentRow;
    // Row tops are taken without gaps here, so each row crossed adds pageGap / zoom of its own.
    const float gaps = static_cast<float>(row - c.startRow) * view.pageGap / zoom;
    const float toAbs = view.model.rowList[static_cast<size_t>(row)].top + gaps + view.anchorY;
    EXPECT_NEAR((toAbs - fromAbs) * zoom, c.movedPixels, 0.05f);
    EXPECT_NE(view.vIndicatorStart, 0u);
  }
}

TEST(PageMotion, FitPageStepsAndDragsRowByRow) {
  TestView view(pages(10), -1);
  view.model.setCurrentRow(5);
  view.scrollStep(-3);
  EXPECT_EQ(view.model.currentRow, 6);
  view.scrollStep(2);
  EXPECT_EQ(view.model.currentRow, 5);
  // 350 pixels down: a step each time the pointer is more than 100 below the last step.
  view.beginDrag(400, 100);
  // Steps fall at y 210, 320 and 430, the first positions more than 100 below 100, 210 and 320.
  // That makes three rows back, from 5 to 2, and the last 20 px are too few for a fourth.
  for (int32_t y = 100; y <= 450; y += 10) view.dragTo(400, y);
  EXPECT_EQ(view.model.currentRow, 2);
  EXPECT_EQ(view.motionState, PageMotion::kDragging);
  view.model.setCurrentRow(0);
  view.scrollStep(1);
  EXPECT_EQ(view.model.currentRow, 0) << "no row before the first";
}

// Zooming about a point must leave the document point under the pointer where it was. The limits
// are a page 80 units wide and a factor of 10000: 5000 * 4 stops at 10000.
TEST(PageMotion, ZoomAtKeepsThePointAndStaysInBounds) {
  struct Case {
    const char* what;
    float selector;
    float factor;
    float expectedSelector;  // 0: fit-width zoom x factor
  };
  const Case kCases[] = {
      {"fit width becomes a free zoom times 1.1", 0, 1.1f, 0},
      {"free zoom in", 2, 1.1f, 2.2f},
      {"out below 80 units stops there", 1, 0.001f, 80.0f / 612},
      {"in above 10000 stops there", 5000, 4, 10000},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    TestView view(pages(10), c.selector);
    view.model.setCurrentRow(3);
    view.anchorY = 300;
    view.anchorX = 306;
    view.frame();
    const float before = view.zoom();
    const Point at{300, 200};
    // Taken before the zoom changes, since afterwards the same pixel could map to another row
    // point.
    const RowPoint target = view.clientToRowPoint(nullptr, at);
    view.zoomAt(c.factor, at.x, at.y);
    const float expected = c.expectedSelector ? c.expectedSelector : before * c.factor;
    EXPECT_NEAR(view.model.zoom, expected, expected * 1e-5);
    // Lets through the two cases that no limit cuts short; there the point may land one pixel off
    // through rounding.
    if (c.factor > 0.01f && c.factor < 2) {
      const Point landed = view.rowPointToClient(nullptr, target.row, target.x, target.y);
      EXPECT_NEAR(landed.x, at.x, 1);
      EXPECT_NEAR(landed.y, at.y, 1);
    }
  }
}

// A row of 792 units is 238 px high at zoom 0.3 and fits into 600, so its middle, 396, becomes the
// anchor. At zoom 2 it is 1584 px high and the anchor is 150 - 5 = 145, which puts its top at 300
// - 290 = 10.
TEST(PageMotion, SelectRowCentresARowThatFitsAndTopsOneThatDoesNot) {
  struct Case {
    const char* what;
    float selector;
    int32_t row;
    int32_t current;
    float anchorY;  // NaN: not set (fit page)
  };
  const Case kCases[] = {
      {"fits: centred", 0.3f, 4, 4, 396},
      {"too tall: top one gap below the window's", 2, 4, 4, 600 / 2.0f * 0.5f - 10 / 2.0f},
      {"clamped to the last row", 0.3f, 99, 9, 396},
      {"clamped to the first row", 0.3f, -5, 0, 396},
      {"fit page: only the row", -1, 7, 7, NAN},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    TestView view(pages(10), c.selector);
    // A value no case expects to be computed, so the fit-page case can tell that the anchor was
    // left alone.
    view.anchorY = 12345;
    view.selectRow(c.row);
    EXPECT_EQ(view.model.currentRow, c.current);
    if (!std::isnan(c.anchorY)) EXPECT_FLOAT_EQ(view.anchorY, c.anchorY);
    else EXPECT_FLOAT_EQ(view.anchorY, 12345);
  }
}

// Fit page and fit width swap. From a free zoom the target depends on whether its layout equals
// the fit-page layout.
TEST(PageMotion, DoubleClickTogglesTheFitAboutThePoint) {
  TestView view(pages(10, {612, 792}), -1, kSinglePage);
  view.model.fitPageLayout = kSinglePage;
  view.model.setCurrentRow(4);
  view.frame();
  view.toggleFit(400, 150);
  EXPECT_EQ(view.model.zoom, 0);
  EXPECT_EQ(view.model.currentRow, 4);
  // The clicked point comes to the window's centre.
  const RowPoint centre = view.clientToRowPoint(nullptr, Point{400, 300});
  EXPECT_EQ(centre.row, 4);
  EXPECT_NEAR(centre.y * view.zoom(), view.anchorY * view.zoom(), 1);
  view.toggleFit(400, 300);
  EXPECT_LT(view.model.zoom, 0) << "fit width goes back to fit page";
  // A free zoom that kept the fit-page layout goes to fit page, any other to fit width.
  view.model.setZoom(2);
  // Follows setZoom so that the layout compared by toggleFit is the one given here.
  view.model.zoomLayout = view.model.fitPageLayout;
  view.toggleFit(400, 300);
  EXPECT_LT(view.model.zoom, 0);
  view.model.fitPageLayout = kTwoPages;
  view.model.setZoom(2);
  view.model.zoomLayout = kSinglePage;
  // Acts out a touch drag in progress, which the toggle has to end along with its capture.
  view.gestureFlags = PageMotion::kNavigating;
  view.captured = true;
  view.toggleFit(400, 300);
  EXPECT_EQ(view.model.zoom, 0);
  EXPECT_FALSE(view.captured) << "a touch drag's capture ends";
  EXPECT_EQ(view.gestureFlags, 0);
}

// Alpha is elapsed * 255 / 500 while fading in and left * 255 / 500 while fading out, rounded
// down: 250 ms in gives 127, and 300 ms before the end gives 153. At the end tick it is 0, and
// past it -1 tells that the indicator is over.
TEST(PageMotion, IndicatorsFadeInAndOutAndEndAtTheirTick) {
  struct Case {
    uint32_t at;
    int32_t alpha;
  };
  // Shown at 1000: fade in over 500 ms, out over the last 500 ms, gone after 2000.
  const Case kCases[] = {{1000, 0}, {1100, 51}, {1250, 127}, {1500, 255}, {1700, 153}, {2000, 0}, {2001, -1}};
  for (const Case& c : kCases) EXPECT_EQ(PageMotion::indicatorAlpha(1000, 2000, c.at), c.alpha) << c.at;

  TestView fitWidth(pages(3));
  fitWidth.tick = 1000;
  fitWidth.showHorizontalIndicator();
  fitWidth.showVerticalIndicator();
  EXPECT_EQ(fitWidth.hIndicatorStart, 0u) << "horizontal only with a free zoom";
  fitWidth.tick = 1400;
  fitWidth.showVerticalIndicator();
  // A second show within the first leaves the start alone, so the fade-in does not begin again;
  // the end moves to 1400 + 1000.
  EXPECT_EQ(fitWidth.vIndicatorStart, 1000u);
  EXPECT_EQ(fitWidth.vIndicatorEnd, 2400u) << "each show extends the end";
}

TEST(PageMotion, FitPageVerticalThumbIsCentredOnTheCurrentRow) {
  TestView view(pages(9), -1);
  view.model.setCurrentRow(4);
  const float zoom = view.zoom();
  const Rect client{0, 0, 800, 600};
  const PageMotion::Thumb t = view.verticalThumb(client, zoom);
  const float base = 6, track = 600 - 12;
  // Nine rows have ten gaps, one before each row and one after the last. Gaps are in pixels and
  // heights in page units, hence the division by zoom.
  const float total = 10 * 10 / zoom + 9 * 792;
  // Up to the middle of row 4 lie four whole rows, half a row and five gaps. This is exactly half
  // the document, so the thumb's middle is 294 px into the track of 588, at y 300.
  const float centre = track * (4 * 792 + 396 + 5 * 10 / zoom) / total;
  EXPECT_NEAR((t.from + t.to) / 2, base + centre, 0.01f);
  // A document shorter than the window: the whole track.
  TestView shortDoc(pages(1, {612, 100}), 0.5f);
  const PageMotion::Thumb whole = shortDoc.verticalThumb(client, shortDoc.zoom());
  EXPECT_FLOAT_EQ(whole.from, 6);
  EXPECT_FLOAT_EQ(whole.to, 6 + 600 - 20.5f);
}

// The fingers start 200 px apart. Moving each out by 40 makes the span 280, which engages a pinch
// after 100 ms but not after 300 ms, nor at scale 2; a span of 240 does not engage.
TEST(PageMotion, TouchPinchEngagesOnlyEarlyAndWide) {
  struct Case {
    const char* what;
    uint32_t delay;  // ms between the gesture's start and the spread
    float spread;    // px each finger moves out
    float scale;
    bool zoomed;
  };
  const Case kCases[] = {
      {"wide and early: pinch", 100, 40, 1, true},
      {"wide but late: pan only", 300, 40, 1, false},
      {"early but narrow: pan", 100, 20, 1, false},
      {"the span rule scales with the DPI", 100, 40, 2, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    TestView view(pages(10));
    view.model.scale = c.scale;
    view.frame();
    const float before = view.zoom();
    view.touchDown(1, 300, 300);
    view.touchDown(2, 500, 300);
    view.touchMove(1, 300, 300);  // the same contact set twice: navigation starts
    EXPECT_EQ(view.gestureFlags, PageMotion::kNavigating);
    EXPECT_TRUE(view.captured);
    view.tick += c.delay;
    view.touchMove(1, 300 - c.spread, 300);
    view.touchMove(2, 500 + c.spread, 300);
    // Engaging does not zoom yet; the fingers' next move does, by the span's ratio.
    view.touchMove(1, 300 - c.spread - 10, 300);
    if (c.zoomed) {
      EXPECT_TRUE(view.gestureFlags & PageMotion::kPinching);
      // The zoom grows by new span over engaged span, here 290 / 280. The widening that engaged
      // the pinch is left out, so the page does not jump at that moment.
      EXPECT_NEAR(view.zoom(), before * (210 + 2 * c.spread) / (200 + 2 * c.spread), 1e-3);
    } else {
      EXPECT_FALSE(view.gestureFlags & PageMotion::kPinching);
      EXPECT_FLOAT_EQ(view.zoom(), before);
    }
    view.touchUp(1);
    view.touchUp(2);
    EXPECT_EQ(view.gestureFlags, 0);
    EXPECT_FALSE(view.captured);
  }
}

TEST(PageMotion, OneFingerPansAndMayFling) {
  TestView view(pages(50));
  view.selectRow(20);
  view.frame();
  const int32_t row = view.model.currentRow;
  const float anchor = view.anchorY;
  view.touchDown(7, 400, 400);
  for (int i = 1; i <= 5; ++i) {
    view.tick += 10;
    view.touchMove(7, 400, 400 - 30.0f * i);
  }
  // Crossing into the next row makes the anchor start small again, so either a later row or a
  // larger anchor counts as progress.
  EXPECT_TRUE(view.model.currentRow > row || view.anchorY > anchor) << "dragged up: the document moves on";
  view.touchUp(7);
  EXPECT_EQ(view.motionState, PageMotion::kAnimating);
  EXPECT_EQ(view.motionFlags, PageMotion::kFlingY);
  view.touchUp(7);  // an unknown contact's release changes nothing
  EXPECT_EQ(view.motionState, PageMotion::kAnimating);
}

// The value is the page at the point, with .5 for the second half of a page. Row 3 of half pages
// is the lower or right half of page 1, so 1.5; row 1 of two-page rows holds pages 2 and 3.
TEST(PageMotion, HitTestFollowsTheLayout) {
  struct Case {
    const char* what;
    float selector;
    int32_t layout;
    int32_t current;
    float anchorY;
    Point at;
    bool hit;
    float value;
  };
  // Fit width: rows 1010 pixels high; anchor 700 puts row 3's bottom at 417, row 4 at 427.
  const Case kCases[] = {
      {"fit width, current row", 0, kSinglePage, 3, 10, {400, 300}, true, 3},
      {"fit width, the gap between rows", 0, kSinglePage, 3, 700, {400, 420}, false, 0},
      {"fit width, the row below", 0, kSinglePage, 3, 700, {400, 500}, true, 4},
      {"fit width, left of the page", 0, kSinglePage, 3, 10, {5, 300}, false, 0},
      {"fit page, outside the current row's page", -1, kSinglePage, 3, 10, {20, 300}, false, 0},
      {"fit page, on it", -1, kSinglePage, 3, 10, {400, 300}, true, 3},
      {"two pages, right page", -1, kTwoPages, 1, 10, {600, 300}, true, 3},
      {"two pages, left page", -1, kTwoPages, 1, 10, {200, 300}, true, 2},
      {"half pages, right half", 0, kHalfPage, 3, 10, {400, 300}, true, 1.5f},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    TestView view(pages(10), c.selector, c.layout);
    view.model.setCurrentRow(c.current);
    // y 300 is the window's centre, so an anchor of 10 puts that point ten units below the row's
    // top, just inside the page.
    view.anchorY = c.anchorY;
    Rect rect;
    float value = -7;
    const Rect client{0, 0, 800, 600};
    EXPECT_EQ(view.hitTestPage(client, rect, value, c.at.x, c.at.y), c.hit);
    if (c.hit) {
      EXPECT_FLOAT_EQ(value, c.value);
      EXPECT_TRUE(c.at.x >= rect.left && c.at.x < rect.right && c.at.y >= rect.top && c.at.y < rect.bottom);
    }
  }
  // Above the current row: the walk up finds the row before it.
  TestView view(pages(10), 0.3f);
  view.model.setCurrentRow(5);
  // Row 5 now begins at y 300. Row 4 is 238 px high and ends a gap of 10 above it, so it covers
  // about 52 to 290 and holds y 250.
  view.anchorY = 0;
  Rect rect;
  float value = -1;
  EXPECT_TRUE(view.hitTestPage(Rect{0, 0, 800, 600}, rect, value, 400, 250));
  EXPECT_FLOAT_EQ(value, 4);
}

}  // namespace
}  // namespace reader::model
