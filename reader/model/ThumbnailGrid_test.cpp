/*
 * Drives the grid without a window by calling its handlers with made-up ticks and painting through
 * layoutPaint. RecordingGrid stands in for the panel: it counts the redraw and invalidate requests
 * and lists the rows and widths passed to the hooks. The tests cover the easing scroll and frame,
 * the gestures, the width limits and the empty grid. The last test checks the panel's fade, again
 * with ticks passed in by hand.
 */
#include "reader/model/ThumbnailGrid.h"

#include <gtest/gtest.h>

#include <vector>

#include "reader/model/PanelFade.h"

namespace reader::model {
namespace {

// A grid with a recording panel: what it asked for and which rows it chose.
class RecordingGrid : public ThumbnailGrid {
 public:
  explicit RecordingGrid(int32_t pages, int32_t layout = kSinglePage) {
    fitWidthLayout = layout;
    pageSizes.assign(static_cast<size_t>(pages), PageSize{612, 792});
    buildRows();
    // buildRows has just asked for a redraw through rowsRebuilt, because attached is already true
    // when the constructor body runs. Resetting lets the tests count from zero.
    redraws = 0;
  }
  bool attached = true;
  int redraws = 0;
  int invalidations = 0;
  int chosen = 0;
  std::vector<int32_t> selected;
  std::vector<int32_t> layouts;

 protected:
  bool panelAttached() const override { return attached; }
  void requestRedraw() override { ++redraws; }
  void invalidatePanel() override { ++invalidations; }
  void panelLayout(int32_t widthPx, const Rect&) override { layouts.push_back(widthPx); }
  void rowChosen() override { ++chosen; }
  // Only records the choice, so a tap in these tests doesn't move currentRow.
  void selectRow(int32_t row) override { selected.push_back(row); }
};

// 200 x 300 panel at 96 dpi: two columns, grid rows 132 apart (see GridGeometry_test).
const Rect kPanel = {0, 0, 200, 300};

TEST(ThumbnailGrid, ScrollJumpsToTheCurrentRowThenEasesAndTheFrameSlides) {
  RecordingGrid grid(40);
  // Assigned directly, so no hook runs and only the first paint brings the row into view.
  grid.currentRow = 9;
  grid.resetForPanel();
  GridGeometry g = grid.layoutPaint(kPanel, 1000);
  EXPECT_EQ(grid.scrollY, g.centre);
  EXPECT_EQ(grid.selectionRect, g.target);

  // A new current row far below: each paint covers 5 % of the way and the frame 20 %,
  // asking for more paints until the row is whole in view.
  grid.setCurrentRow(31);
  // The change itself asks for one paint; the steps after it come from layoutPaint.
  EXPECT_EQ(grid.redraws, 1);
  const int32_t before = grid.scrollY;
  const Rect oldFrame = grid.selectionRect;
  g = grid.layoutPaint(kPanel, 1010);
  // The cast truncates towards zero like the grid does, so the expected pixel is exact.
  EXPECT_EQ(grid.scrollY, g.centre + static_cast<int32_t>(0.95 * (before - g.centre)));
  EXPECT_EQ(grid.selectionRect.top, g.target.top + static_cast<int32_t>(0.8 * (oldFrame.top - g.target.top)));
  EXPECT_EQ(grid.redraws, 2);
  int paints = 0;
  // Each paint that asks for another raises redraws by one and keeps the loop going; the first
  // that doesn't ask ends it. The limit of 1000 turns an endless animation into a failure instead
  // of a hang.
  while (grid.redraws > paints + 1 && paints < 1000) {
    ++paints;
    grid.layoutPaint(kPanel, 1010 + 10 * paints);
  }
  EXPECT_LT(paints, 1000) << "the easing ends";
  const Rect drawn = grid.drawnSelection();
  EXPECT_GE(drawn.top, g.margin);
  EXPECT_LE(drawn.bottom, kPanel.bottom - g.labelHeight - g.textGap - g.margin);
  EXPECT_EQ(grid.selectionRect, g.target);
}

TEST(ThumbnailGrid, WithoutAPanelTheNextAttachCentresTheCurrentRow) {
  RecordingGrid grid(40);
  grid.attached = false;
  grid.layoutPaint(kPanel, 5);
  grid.setCurrentRow(20);
  EXPECT_EQ(grid.scrollY, ThumbnailGrid::kScrollToCurrent);
  EXPECT_TRUE(grid.selectionRect.empty());
  EXPECT_EQ(grid.redraws, 0);
  // Far beyond the first row, yet it lands on 0 and reports that row once through selectRow.
  grid.moveCurrentRow(-0x3FFFFFFF);
  EXPECT_EQ(grid.currentRow, 0);
  EXPECT_EQ(grid.selected, (std::vector<int32_t>{0}));
  grid.moveCurrentRow(-1);
  EXPECT_EQ(grid.selected.size(), 1u) << "no move at the first row";
}

TEST(ThumbnailGrid, GesturesTapDragFlingAndWheel) {
  struct Case {
    const char* what;
    int32_t upDx, upDy;  // release point against the press
    uint32_t heldMs;
    int32_t moveY;  // one move between, 0: none
    bool tap;
    bool fling;
  };
  // The tap limits are exclusive: 49 pixels and 499 ms pass, 50 pixels or 500 ms don't. The fast
  // drag covers 120 pixels in the 20 ms before its move, which is 6 per ms, smoothed to 2 and well
  // above the fling threshold of 0.1. The slow one covers 60 pixels in 1980 ms, and the
  // whole-number division makes that 0.
  const Case kCases[] = {
      {"a quick still press is a tap", 0, 0, 100, 0, true, false},
      {"49 pixels off and 499 ms is still a tap", 49, -49, 499, 0, true, false},
      {"50 pixels across is no tap", 50, 0, 100, 0, false, false},
      {"50 pixels down is no tap", 0, 50, 100, 0, false, false},
      {"500 ms is no tap", 0, 0, 500, 0, false, false},
      {"small moves do not stretch a long press into a tap", 0, 0, 900, 1, false, false},
      {"a fast drag up flings", 0, -120, 40, -120, false, true},
      {"a fast drag down flings", 0, 120, 40, 120, false, true},
      {"a slow drag ends where it is", 0, 60, 2000, 60, false, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    RecordingGrid grid(40);
    grid.currentRow = 10;
    grid.resetForPanel();
    grid.layoutPaint(kPanel, 1000);
    grid.onDown(100, 150, 2000);
    EXPECT_FALSE(grid.following());
    // The move comes 20 ms before the release, so its elapsed time is heldMs - 20.
    if (c.moveY) grid.onMove(100, 150 + c.moveY, 2000 + c.heldMs - 20);
    grid.onUp(ThumbnailGrid::kGestureSlop, 100 + c.upDx, 150 + c.upDy, 2000 + c.heldMs);
    EXPECT_EQ(grid.chosen, c.tap ? 1 : 0);
    EXPECT_EQ(grid.selected.empty(), !c.tap);
    EXPECT_EQ(grid.flinging(), c.fling);
    if (!c.fling) {
      // Without a fling both a tap and a slow release hand the scroll back to the current row.
      EXPECT_TRUE(grid.following());
    }
  }
}

TEST(ThumbnailGrid, ATapChoosesTheRowUnderThePoint) {
  RecordingGrid grid(40);
  grid.currentRow = 0;
  grid.resetForPanel();
  grid.layoutPaint(kPanel, 1000);
  ASSERT_EQ(grid.scrollY, 0);
  struct Case {
    int32_t x, y, row;
  };
  // Columns are 100 pixels wide and grid rows 132 high, so y = 270 falls in grid row 2, whose
  // first row is 4.
  for (const Case& c : {Case{50, 50, 0}, Case{150, 50, 1}, Case{150, 140, 3}, Case{10, 270, 4}}) {
    SCOPED_TRACE(c.row);
    grid.selected.clear();
    grid.onDown(c.x, c.y, 3000);
    grid.onUp(ThumbnailGrid::kGestureSlop, c.x, c.y, 3010);
    EXPECT_EQ(grid.selected, (std::vector<int32_t>{c.row}));
  }
  // Before any paint no row is under the point: the tap chooses none.
  RecordingGrid fresh(40);
  // Leaves the scroll at its marker value, which makes rowAt refuse the point, while the tap still
  // reports through rowChosen.
  fresh.resetForPanel();
  fresh.onDown(50, 50, 10);
  fresh.onUp(ThumbnailGrid::kGestureSlop, 50, 50, 20);
  EXPECT_TRUE(fresh.selected.empty());
  EXPECT_EQ(fresh.chosen, 1);
}

TEST(ThumbnailGrid, AFlingLastsAtMostOneSecond) {
  RecordingGrid grid(400);
  grid.currentRow = 100;
  grid.resetForPanel();
  const GridGeometry g = grid.layoutPaint(kPanel, 1000);
  const int32_t start = grid.scrollY;
  grid.onDown(100, 250, 5000);
  grid.onMove(100, 200, 5010);  // 50 px in 10 ms up: the list scrolls down
  // Two moves at -5 pixels per ms bring the smoothed speed to -1.67 and then -2.78, which gives
  // the fling about 1769 pixels to run.
  grid.onMove(100, 150, 5020);
  grid.onUp(ThumbnailGrid::kGestureSlop, 100, 140, 5025);
  ASSERT_TRUE(grid.flinging());
  const int32_t released = grid.scrollY;
  // Only the two moves scroll. The last 10 pixels between the second move and the release at y =
  // 140 aren't added.
  EXPECT_EQ(released, start + 100);
  int32_t previous = released;
  for (uint32_t t = 5025 + 50; t <= 5025 + 1200; t += 50) {
    grid.layoutPaint(kPanel, t);
    // The scroll may only grow, which would fail if the sine ran past its peak.
    EXPECT_GE(grid.scrollY, previous) << t;
    previous = grid.scrollY;
    // The paint at exactly 1000 ms already ends the fling, and the later ones must leave it ended.
    if (t - 5025 >= 1000) {
      EXPECT_FALSE(grid.flinging()) << t;
    }
  }
  // The quarter sine at 1000 ms: the release speed times the period.
  EXPECT_EQ(previous, std::min(g.maxScroll, released + static_cast<int32_t>(1.0 * -grid.velocity * 636.9426)));
  EXPECT_FALSE(grid.following()) << "user control after the fling";

  // A fling upwards from the top stops at once at 0.
  grid.onDown(100, 100, 9000);
  grid.onMove(100, 200, 9010);
  grid.onUp(ThumbnailGrid::kGestureSlop, 100, 260, 9015);
  grid.layoutPaint(kPanel, 10015);
  EXPECT_GE(grid.scrollY, 0);
}

TEST(ThumbnailGrid, WheelScrollsByAHundredUnitsAStepWithinTheGrid) {
  for (float scale : {1.0f, 2.0f}) {
    SCOPED_TRACE(scale);
    RecordingGrid grid(40);
    // Set before the first paint, since both the wheel step and the geometry depend on it.
    grid.setScale(scale);
    grid.resetForPanel();
    const Rect panel = {0, 0, static_cast<int32_t>(200 * scale), static_cast<int32_t>(300 * scale)};
    const GridGeometry g = grid.layoutPaint(panel, 100);
    ASSERT_EQ(grid.scrollY, 0);
    grid.onWheel(1, 200);
    EXPECT_EQ(grid.scrollY, static_cast<int32_t>(100 * scale));
    EXPECT_FALSE(grid.following());
    // Five steps back from one step down would be negative, so the scroll stops at 0.
    grid.onWheel(-5, 300);
    EXPECT_EQ(grid.scrollY, 0);
    grid.onWheel(1000, 400);
    // onWheel works out its own limit from the last paint, and this holds it equal to the maximum
    // the geometry reported.
    EXPECT_EQ(grid.scrollY, g.maxScroll);
    EXPECT_EQ(grid.invalidations, 3);
  }
}

TEST(ThumbnailGrid, PanelWidthIsClampedAndKeptInUnits) {
  struct Case {
    const char* what;
    float scale;
    bool pixels;
    int32_t value;
    int32_t clientWidth;
    int32_t units;
  };
  // The grip is 3 units, so at 200 % it takes 6 pixels: a client of 1003 leaves 997 pixels, or 498
  // units. At scale 1, 900 pixels are cut to 800 - 3 = 797. At 1.5, 10 pixels are 6 units, which
  // the minimum raises to 120.
  const Case kCases[] = {
      {"250 units at 200 %", 2, false, 250, 0, 250},
      {"too narrow", 1, false, 20, 0, 120},
      {"negative", 1, false, -5000, 0, 120},
      {"too wide", 1, false, 100000, 0, 4096},
      {"a stored width wider than the frame at 200 %", 2, false, 1000, 1003, (1003 - 6) / 2},
      {"500 pixels at 200 %", 2, true, 500, 0, 250},
      {"pixels beyond the frame less the grip", 1, true, 900, 800, 797},
      {"pixels clamped below", 1.5f, true, 10, 800, 120},
      {"at 2.15", 2.15f, true, 1000, 0, 465},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    RecordingGrid grid(3);
    grid.scale = c.scale;
    if (c.pixels) {
      grid.setPanelWidthPixels(c.value, c.clientWidth);
    } else {
      grid.setPanelWidth(c.value, c.clientWidth);
    }
    EXPECT_EQ(grid.panelWidth, c.units);
    // No case ends on the default width of 400, so each one must cause exactly one layout, in
    // pixels.
    EXPECT_EQ(grid.layouts, (std::vector<int32_t>{static_cast<int32_t>(c.units * c.scale)}));
  }
  RecordingGrid grid(3);
  grid.scale = 2;
  grid.setPanelWidth(250, 0);
  EXPECT_EQ(grid.panelWidthPixels(), 500);
  grid.setPanelWidth(250, 0);
  EXPECT_EQ(grid.layouts.size(), 1u) << "no layout when nothing changed";
  grid.setArea({0, 0, 10, 10});
  // An equal rectangle causes no second layout, so the count rises by one only.
  grid.setArea({0, 0, 10, 10});
  EXPECT_EQ(grid.layouts.size(), 2u);
}

TEST(ThumbnailGrid, NoRowsPaintOnlyTheGround) {
  RecordingGrid grid(0);
  grid.resetForPanel();
  grid.layoutPaint(kPanel, 10);
  EXPECT_TRUE(grid.drawnSelection().empty());
  EXPECT_EQ(grid.redraws, 0);
  grid.onDown(10, 10, 20);
  grid.onUp(ThumbnailGrid::kGestureSlop, 10, 10, 30);
  EXPECT_TRUE(grid.selected.empty());
  // With no grid rows the scroll limit comes out negative and is raised to 0, so three steps down
  // stay at the top.
  grid.onWheel(3, 40);
  EXPECT_EQ(grid.scrollY, 0);
}

TEST(PanelFade, FadesInStaysAndFadesOut) {
  // The second start lets the tick pass through 0 about five seconds into the fade, so deadlines
  // must be compared by difference.
  for (uint32_t start : {1000u, 0xFFFFFFFFu - 5000u}) {  // also across the tick's wrap
    SCOPED_TRACE(start);
    PanelFade fade;
    fade.start(start);
    std::vector<int32_t> alphas;
    uint32_t gone = 0;
    for (uint32_t t = 100; t <= 16000 && !gone; t += 100) {
      // Collects an alpha only when tick returns true, so the long fully shown stretch adds no
      // entries and the third one is the first step of the fade out.
      if (fade.tick(start + t)) alphas.push_back(fade.alpha);
      if (fade.alpha == 0) gone = t;
    }
    ASSERT_GE(alphas.size(), 3u);
    EXPECT_EQ(alphas[0], 170);
    EXPECT_EQ(alphas[1], 255);
    EXPECT_EQ(alphas[2], 2900 * 255 / 3000) << "the fade out starts in the last 3 s";
    EXPECT_EQ(gone, 15000u);
  }

  PanelFade fade;
  fade.start(0);
  fade.tick(100);
  fade.tick(200);
  fade.keepShown(10000);  // a use at 10 s
  // Without the use at 10 s the panel would already be fading here, as the run above starts to
  // fade after 12 s.
  EXPECT_FALSE(fade.tick(14000));
  // 13 s after that use the fade out is under way again.
  EXPECT_TRUE(fade.tick(23000));
  EXPECT_LT(fade.alpha, 255);
  fade.keepShown(23000);
  fade.rowChosen(23100);  // a tap: out within 600 ms
  uint32_t t = 23100;
  while (fade.alpha > 0 && t < 30000) {
    t += 100;
    fade.tick(t);
  }
  // 600 ms after the tap at 23100, in steps of 100.
  EXPECT_EQ(t, 23700u);
  // A tap never lengthens a deadline that is already nearer.
  PanelFade near;
  near.start(0);
  // Nearer than the 600 ms a tap allows, so the tap must leave it as it is.
  near.hideDeadline = 300;
  near.rowChosen(0);
  EXPECT_EQ(near.hideDeadline, 300u);
}

}  // namespace
}  // namespace reader::model
