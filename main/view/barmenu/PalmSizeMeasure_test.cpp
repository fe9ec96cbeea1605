// The touch size measurement: pen and eraser strokes across seven bands, the stages, the
// warning for hardware without contact sizes, strokes that measure nothing, the window's
// rectangle, the demonstration picture and the record button's flash.
#include "main/view/barmenu/PalmSizeMeasure.h"

#include <gtest/gtest.h>

#include <vector>

namespace main {
namespace view {
namespace controlbar {
namespace {

// A content area 10..150: bands 20 rows high.
constexpr int32_t kTop = 10, kBottom = 150;

// A stroke from firstBand down, one move per band with that band's size.
void stroke(PalmSizeMeasure& m, const std::vector<float>& sizes, int32_t firstBand = 0) {
  float palm = 0;
  m.down(30, kTop + firstBand * 20, sizes.front(), &palm);
  for (size_t i = 0; i < sizes.size(); ++i) m.move(sizes[i], 30, kTop + (firstBand + static_cast<int32_t>(i)) * 20 + 5, kTop, kBottom);
  m.up();
}

TEST(PalmSizeMeasureTest, PenThenEraserThenATapGivesTheMidPoint) {
  PalmSizeMeasure m;
  stroke(m, {3, 3, 4, 4, 5, 4, 3});
  EXPECT_EQ(m.stage(), PalmSizeMeasure::kEraser);
  EXPECT_EQ(m.penSize(), 5.0f);
  stroke(m, {9, 12, 12, 11, 10, 10, 9});
  EXPECT_EQ(m.stage(), PalmSizeMeasure::kConfirm);
  EXPECT_EQ(m.eraserSize(), 9.0f);
  float palm = 0;
  EXPECT_TRUE(m.down(5, 5, 0, &palm));
  EXPECT_EQ(palm, 7.0f);
}

TEST(PalmSizeMeasureTest, AnEraserNotLargerThanThePenStartsAgain) {
  struct Case {
    std::vector<float> eraser;
    bool warning;
  };
  // Seven equal bands: the hardware reports one constant size.
  for (const Case& c : {Case{{5, 6, 7, 7, 6, 6, 5}, false}, Case{{4, 4, 4, 4, 4, 4, 4}, true}}) {
    PalmSizeMeasure m;
    stroke(m, {3, 3, 4, 4, 5, 4, 3});
    stroke(m, c.eraser);
    EXPECT_EQ(m.stage(), PalmSizeMeasure::kPen);
    EXPECT_EQ(m.noSizeWarning(), c.warning);
    float palm = 0;
    EXPECT_FALSE(m.down(5, 5, 1, &palm));
  }
}

TEST(PalmSizeMeasureTest, StrokesThatMissABandMeasureNothing) {
  PalmSizeMeasure m;
  stroke(m, {6, 6, 6, 6}, 3);  // starts half-way down
  EXPECT_EQ(m.stage(), PalmSizeMeasure::kPen);
  stroke(m, {0, 0, 0, 0, 0, 0, 0});  // a pen pointer reports size 0
  EXPECT_EQ(m.stage(), PalmSizeMeasure::kPen);
  for (int32_t i = 0; i < PalmSizeMeasure::kBands; ++i) EXPECT_EQ(m.band(i), 0.0f);
  EXPECT_EQ(m.currentBand(), -1);
}

TEST(PalmSizeMeasureTest, AContentAreaUnderSevenRowsRecordsNothing) {
  PalmSizeMeasure m;
  float palm = 0;
  m.down(3, 0, 4, &palm);
  for (int32_t y = 0; y < 6; ++y) m.move(4, 3, y, 0, 6);
  EXPECT_EQ(m.currentBand(), -1);
  EXPECT_EQ(m.band(0), 0.0f);
  EXPECT_EQ(m.touchSize(), 4.0f);  // the contact itself is still followed
}

TEST(PalmSizeMeasureTest, ABandKeepsTheLargestSizeSinceTheStrokeEnteredIt) {
  PalmSizeMeasure m;
  float palm = 0;
  m.down(0, kTop, 8, &palm);
  m.move(2, 0, kTop + 1, kTop, kBottom);   // band 0 carries the down's 8
  m.move(3, 0, kTop + 21, kTop, kBottom);  // band 1
  m.move(6, 0, kTop + 25, kTop, kBottom);
  m.move(4, 0, kTop + 30, kTop, kBottom);
  EXPECT_EQ(m.band(0), 8.0f);
  EXPECT_EQ(m.band(1), 6.0f);
}

TEST(TouchSizeWindowTest, RectangleFromTheWorkArea) {
  const TouchSizeRect r = touchSizeWindowRect({0, 0, 1920, 1040});
  // m = 1040: (1920 - 346) / 2 = 787 off each side; 52 off top and bottom.
  EXPECT_EQ(r.left, 787);
  EXPECT_EQ(r.right, 1133);
  EXPECT_EQ(r.top, 52);
  EXPECT_EQ(r.bottom, 988);
  const TouchSizeRect second = touchSizeWindowRect({1920, 0, 3200, 800});
  EXPECT_EQ(second.left, 1920 + (1280 - 266) / 2);
  EXPECT_EQ(second.top, 40);
}

TEST(TouchSizeWindowTest, DemoPictureAtItsTimes) {
  struct Case {
    uint32_t t;
    bool drawn;
    int32_t width, travel;
  };
  // W 300, H 900: 2W/5 = 120, W/5 = 60, the travel to H - W/2 = 750 over a second.
  const Case cases[] = {{0, true, 120, 0},      {200, true, 85, 0},      {400, true, 60, 0},
                        {900, true, 60, 375},  {1400, true, 60, 750},   {1650, true, 85, 750},
                        {1899, true, 120, 750}, {1950, false, 60, 750}, {2000 + 900, true, 60, 375}};
  for (const Case& c : cases) {
    const TouchSizeDemoFrame f = touchSizeDemoFrame(c.t, 300, 900);
    EXPECT_EQ(f.drawn, c.drawn) << c.t;
    EXPECT_EQ(f.width, c.width) << c.t;
    EXPECT_EQ(f.travel, c.travel) << c.t;
  }
}

TEST(RecordFlashTest, AlphaOverTheLastThreeHundredMs) {
  struct Case {
    int32_t t, alpha;
  };
  for (const Case& c : {Case{0, -1}, Case{1699, -1}, Case{1700, 255}, Case{1850, 128}, Case{1999, 1}}) {
    EXPECT_EQ(recordFlashAlpha(c.t), c.alpha) << c.t;
  }
}

}  // namespace
}  // namespace controlbar
}  // namespace view
}  // namespace main
