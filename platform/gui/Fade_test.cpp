/*
 * Drives a fade with hand-picked ticks, so no clock is involved and each expected opacity or width
 * follows from the 300 ms ramp. A start is given to fadeTo, draws are simulated with beginDraw,
 * and alphaAt feeds measured to give a label's width.
 */
#include "platform/gui/Fade.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillora::gui {
namespace {

// The measured width of a 100-pixel label at each tick.
std::vector<int32_t> widthsAt(const Fade &fade, std::vector<uint32_t> ticks) {
  std::vector<int32_t> widths;
  for (uint32_t t : ticks)
    widths.push_back(fade.measured(100, fade.alphaAt(t)));
  return widths;
}

TEST(Fade, FadingOutCollapsesTheMeasuredSizeBelowZero) {
  Fade fade;
  EXPECT_TRUE(fade.fadeTo(-20, 1000));
  EXPECT_FALSE(fade.shown());
  EXPECT_EQ(fade.collapsedExtent(), 20);
  // With an extent of 20 the width is (20 + 100) * alpha - 20: at 1150 alpha is 0.5, which gives
  // 60 - 20 = 40.
  EXPECT_EQ(widthsAt(fade, {1000, 1150, 1300, 2000}),
            (std::vector<int32_t>{100, 40, -20, -20}));
}

TEST(Fade, EachDrawOfARunningFadeCountsTheOneThatEndsIt) {
  Fade fade;
  EXPECT_FALSE(fade.beginDraw(0)) << "nothing runs at first";
  fade.fadeTo(-20, 1000);
  EXPECT_TRUE(fade.beginDraw(1100));
  EXPECT_TRUE(fade.beginDraw(1300)) << "the draw in which the fade ends";
  EXPECT_FALSE(fade.beginDraw(1316));
  EXPECT_EQ(fade.alphaAt(1316), 0.0f);
}

TEST(Fade, FadeToZeroOnAControlNeverFadedOutDoesNothing) {
  Fade fade;
  EXPECT_FALSE(fade.fadeTo(0, 1000));
  EXPECT_TRUE(fade.shown());
  EXPECT_FALSE(fade.beginDraw(1000));
  EXPECT_EQ(fade.alphaAt(1000), 1.0f);
}

TEST(Fade, FadingInToTheExtentOfAnEarlierCollapseStillFadesIn) {
  Fade fade;
  fade.fadeTo(-20, 0);
  fade.beginDraw(400);
  ASSERT_EQ(fade.measured(100, fade.alphaAt(400)), -20);
  // The extent stays 20 after the fade out, so the fade in grows from -20 rather than from 0.
  EXPECT_TRUE(fade.fadeTo(20, 1000));
  EXPECT_TRUE(fade.shown());
  EXPECT_EQ(widthsAt(fade, {1000, 1150, 1300}),
            (std::vector<int32_t>{-20, 40, 100}));
}

TEST(Fade, AFadeStartsFromThePreviousEndValue) {
  Fade fade;
  fade.fadeTo(-20, 0);
  ASSERT_NEAR(fade.alphaAt(150), 0.5f, 1e-6);
  // Turned back half-way: the fade in starts from 0, not from the 0.5 shown.
  fade.fadeTo(1, 150);
  EXPECT_NEAR(fade.alphaAt(150), 0.0f, 1e-6);
  EXPECT_NEAR(fade.alphaAt(300), 0.5f, 1e-6);
  // The same target again: nothing moves, the fade ends at once.
  fade.fadeTo(1, 300);
  // The end value was already 1, so the rate comes out as 0 and alphaAt returns that end value
  // directly.
  EXPECT_EQ(fade.alphaAt(300), 1.0f);
}

TEST(Fade, RunsAcrossTheWrapOfTheTick) {
  Fade fade;
  // The start is 150 ticks before the wrap, so tick 0 is half-way and the fade ends at 150.
  fade.fadeTo(-20, 0xFFFFFFFFu - 149);
  EXPECT_EQ(widthsAt(fade, {0xFFFFFFFFu - 149, 0, 150}),
            (std::vector<int32_t>{100, 40, -20}));
}

} // namespace
} // namespace quillora::gui
