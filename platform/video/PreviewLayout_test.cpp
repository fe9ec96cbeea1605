/*
 * Tests the preview from geometry to pixels. The layout cases compare rectangles worked out by
 * hand; the drawing cases run layoutPreview, transposeFrame where a quarter turn needs it, and
 * drawPreview, then compare the pixels with expectedAt. That helper works out the turns on its
 * own, without the layout's mirror table, so an error in the table shows up as a wrong pixel.
 */
#include "platform/video/PreviewLayout.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/video/FrameTranspose.h"
#include "platform/video/PreviewDraw.h"

namespace quillora::video {
namespace {

// Compares field by field because PreviewRect has no operator==; a failure then also tells which
// side is off.
void expectRect(const PreviewRect& r, int32_t left, int32_t top, int32_t width, int32_t height) {
  EXPECT_EQ(r.left, left);
  EXPECT_EQ(r.top, top);
  EXPECT_EQ(r.width, width);
  EXPECT_EQ(r.height, height);
}

// For 640 x 480 in 200 x 200, 480 * 200 is less than 200 * 640, so the picture takes the full
// width and is 480 * 200 / 640 = 150 high, with (200 - 150) / 2 = 25 above it. At 201 x 201 the
// height 150.75 is cut to 150, and the 51 rows left split into 25 and 26.
TEST(PreviewLayout, FitsEveryCameraWholeAndCentred) {
  struct Case {
    int32_t frameW, frameH, orientation, areaW, areaH;
    PreviewRect picture, strip0, strip1;
  } cases[] = {
      // A landscape camera upright or half-turned: full width, grey above and below.
      {640, 480, 0, 200, 200, {0, 25, 200, 150}, {0, 0, 200, 25}, {0, 175, 200, 25}},
      {640, 480, 6, 200, 200, {0, 25, 200, 150}, {0, 0, 200, 25}, {0, 175, 200, 25}},
      // Turned a quarter: full height, grey left and right.
      {640, 480, 1, 200, 200, {25, 0, 150, 200}, {0, 0, 25, 200}, {175, 0, 25, 200}},
      // A portrait camera is drawn in both cases, not left blank.
      {480, 640, 0, 200, 200, {25, 0, 150, 200}, {0, 0, 25, 200}, {175, 0, 25, 200}},
      {480, 640, 3, 200, 200, {0, 25, 200, 150}, {0, 0, 200, 25}, {0, 175, 200, 25}},
      // Odd leftovers go to the far strip.
      {640, 480, 4, 201, 201, {0, 25, 201, 150}, {0, 0, 201, 25}, {0, 175, 201, 26}},
      // Same aspect as the area: no strips.
      {640, 480, 0, 320, 240, {0, 0, 320, 240}, {0, 0, 0, 240}, {320, 0, 0, 240}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frameW << "x" << c.frameH << " o" << c.orientation);
    const PreviewLayout layout = layoutPreview(c.frameW, c.frameH, c.orientation, c.areaW, c.areaH);
    EXPECT_TRUE(layout.drawn);
    expectRect(layout.picture, c.picture.left, c.picture.top, c.picture.width, c.picture.height);
    expectRect(layout.strips[0], c.strip0.left, c.strip0.top, c.strip0.width, c.strip0.height);
    expectRect(layout.strips[1], c.strip1.left, c.strip1.top, c.strip1.width, c.strip1.height);
  }
}

// The last case has a valid frame: fitted to full height, its width is 1 * 10 / 100000 = 0, so the
// layout falls back to one strip over the whole area.
TEST(PreviewLayout, NothingToDrawLeavesTheAreaGrey) {
  struct Case {
    int32_t frameW, frameH, areaW, areaH;
    bool areaStrip;  // the whole area is one grey strip
  } cases[] = {
      {640, 480, 0, 200, false}, {640, 480, 200, 0, false}, {640, 480, -5, -5, false},
      {0, 480, 200, 200, true},  {640, -1, 200, 200, true},
      // Thinner than a pixel at this size.
      {1, 100000, 10, 10, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frameW << "x" << c.frameH << " in " << c.areaW << "x"
                                    << c.areaH);
    const PreviewLayout layout = layoutPreview(c.frameW, c.frameH, 0, c.areaW, c.areaH);
    EXPECT_FALSE(layout.drawn);
    // An area without size returns before any strip is set, so there is nothing more to compare.
    if (c.areaStrip) {
      expectRect(layout.strips[0], 0, 0, c.areaW, c.areaH);
      EXPECT_TRUE(layout.strips[1].empty());
    }
  }
}

// Orientation 9 must be replaced before its bits are read, as 9 & 3 would be a quarter turn. In
// the same way 2^32 + 1 must be tested at 64 bits, since its low half is the valid value 1.
TEST(PreviewLayout, StoredOrientationsOutsideTheTableCountAsUpright) {
  EXPECT_EQ(validOrientation(6), 6);
  EXPECT_EQ(validOrientation(8), 0);
  EXPECT_EQ(validOrientation(-1), 0);
  EXPECT_EQ(validOrientation(int64_t{1} << 32 | 1), 0);
  const PreviewLayout high = layoutPreview(640, 480, 9, 200, 200);
  EXPECT_FALSE(high.transposed || high.mirrorX || high.mirrorY);
}

// A frame whose every pixel names its place: column x, row y from the top.
struct Pattern {
  int32_t width, height;
  std::vector<uint32_t> bits;
  Pattern(int32_t w, int32_t h) : width(w), height(h), bits(size_t(w) * h) {
    // Column 2 of row 1 holds 0x201, so in the small frame a pixel taken from the wrong place has
    // a wrong value.
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) *frame().at(x, y) = uint32_t(x << 8 | y);
  }
  // A view on bits, which the Pattern owns; it must not outlive the Pattern.
  VideoFrame frame() { return VideoFrame{bits.data(), width, height}; }
};

// The picture an orientation should show, from the frame: turn clockwise by quarter
// turns, then mirror left-right for bit 2.
uint32_t expectedAt(Pattern& p, int32_t orientation, int32_t x, int32_t y) {
  // Works backwards from a place in the shown picture to the frame. The mirror comes last when
  // drawing, so it is undone first, across the turned picture's width. For orientation 1 and a 3 x
  // 2 frame, place (0, 0) reads column 0 of row 1: a clockwise turn brings the bottom left corner
  // to the top left.
  const int32_t turn = orientation & 3;
  const int32_t outW = turn % 2 ? p.height : p.width;
  if (orientation & 4) x = outW - 1 - x;
  const int32_t W = p.width, H = p.height;
  switch (turn) {
    case 1: return *p.frame().at(y, H - 1 - x);
    case 2: return *p.frame().at(W - 1 - x, H - 1 - y);
    case 3: return *p.frame().at(W - 1 - y, x);
    default: return *p.frame().at(x, y);
  }
}

// The frame is not square, so swapped sides cannot go unnoticed, and drawing one to one keeps
// scaling out of the comparison.
TEST(PreviewDraw, EveryOrientationTurnsAndMirrorsAsNamed) {
  Pattern pattern(3, 2);
  for (int32_t orientation = 0; orientation <= kMaxOrientation; ++orientation) {
    SCOPED_TRACE(orientation);
    const bool quarter = orientation & 1;
    // An area of the turned picture's own size: drawn one to one.
    const int32_t areaW = quarter ? 2 : 3, areaH = quarter ? 3 : 2;
    const PreviewLayout layout = layoutPreview(3, 2, orientation, areaW, areaH);
    ASSERT_TRUE(layout.drawn);
    EXPECT_EQ(layout.transposed, quarter);
    std::vector<uint32_t> turned(6);
    VideoFrame transposed{turned.data(), 2, 3};
    if (quarter) {
      ASSERT_TRUE(transposeFrame(pattern.frame(), transposed));
    }
    // No pixel of the 3 x 2 pattern has this value, so a place that drawPreview leaves unwritten
    // fails the comparison.
    std::vector<uint32_t> out(6, 0xDEAD);
    VideoFrame area{out.data(), areaW, areaH};
    drawPreview(layout, quarter ? transposed : pattern.frame(), area);
    for (int32_t y = 0; y < areaH; ++y) {
      for (int32_t x = 0; x < areaW; ++x) {
        EXPECT_EQ(*area.at(x, y), expectedAt(pattern, orientation, x, y)) << x << "," << y;
      }
    }
  }
}

// The picture covers rows 25 to 174; the checks sit on both sides of each border.
TEST(PreviewDraw, LandscapeCameraInASquareGetsGreyStrips) {
  Pattern pattern(640, 480);
  std::vector<uint32_t> out(200 * 200, 0);
  VideoFrame area{out.data(), 200, 200};
  drawPreview(layoutPreview(640, 480, 0, 200, 200), pattern.frame(), area);
  EXPECT_EQ(*area.at(100, 0), kPreviewBackground);
  EXPECT_EQ(*area.at(100, 24), kPreviewBackground);
  EXPECT_EQ(*area.at(0, 25), *pattern.frame().at(0, 0));
  // The last column comes from 199 * 640 / 200 = 636 and the last row from 149 * 480 / 150 = 476,
  // both rounded down.
  EXPECT_EQ(*area.at(199, 174), *pattern.frame().at(636, 476));
  EXPECT_EQ(*area.at(100, 175), kPreviewBackground);
  EXPECT_EQ(*area.at(100, 199), kPreviewBackground);
}

// Both shapes hold six pixels, so the refusal must come from the sides and not from the pixel
// count. The buffer must keep its sevens.
TEST(FrameTranspose, RefusesATargetOfTheWrongShape) {
  Pattern pattern(3, 2);
  std::vector<uint32_t> out(6, 7);
  VideoFrame same{out.data(), 3, 2};
  EXPECT_FALSE(transposeFrame(pattern.frame(), same));
  EXPECT_EQ(out, std::vector<uint32_t>(6, 7));
}

}  // namespace
}  // namespace quillora::video
