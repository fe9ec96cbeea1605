/*
 * Pins the popup layout with worked numbers: the scale and part sizes of several targets, the
 * start of the stack under different bars, the tick-by-tick movement and the place of a new popup
 * in the list. The cases sit on the edges of the rules, such as a short side of exactly 720, and
 * rely on fractions being dropped rather than rounded.
 */
#include "main/advice/AdviceLayout.h"

#include <gtest/gtest.h>

#include <vector>

namespace main {
namespace {

TEST(AdviceLayoutTest, TargetsGiveTheirScaleAndParts) {
  struct Case {
    const char* what;
    AdviceRect target;
    uint32_t dpi;
    float scale;
    int32_t fontHeight, margin, spacing, lineGap, nextTop;
  };
  // The second case shows the truncation: 144 * 1.40625 / 96 = 2.109375, times 600 is 1265.625,
  // and 15 per mille of that is 18.98, so 18. The last case adds its top of 100 to 56, as nextTop
  // is a screen coordinate.
  const Case kCases[] = {
      {"1920x1080 at 96", {0, 0, 1920, 1080}, 96, 0.9375f, 15, 10, 8, 3, 75},
      {"1024x600 at 144", {0, 0, 1024, 600}, 144, 2.109375f, 18, 12, 10, 3, 42},
      {"Xvfb 1280x800 at 96", {0, 0, 1280, 800}, 96, 1.265625f, 15, 10, 8, 3, 56},
      {"720 short side, both rules agree", {0, 0, 1280, 720}, 96, 1.40625f, 15, 10, 8, 3, 50},
      {"second monitor right of the first", {1920, 100, 3200, 900}, 96, 1.265625f, 15, 10, 8, 3, 156},
  };
  for (const Case& c : kCases) {
    const float scale = adviceScale(c.target, c.dpi);
    EXPECT_FLOAT_EQ(scale, c.scale) << c.what;
    const AdviceLayout layout = makeAdviceLayout(c.target, scale, nullptr);
    EXPECT_EQ(layout.fontHeight, c.fontHeight) << c.what;
    EXPECT_EQ(layout.margin, c.margin) << c.what;
    EXPECT_EQ(layout.spacing, c.spacing) << c.what;
    EXPECT_EQ(layout.lineGap, c.lineGap) << c.what;
    EXPECT_EQ(layout.nextTop, c.nextTop) << c.what;
  }
}

// The stack starts below split mode's menu bar (its close buttons at both ends) and keeps
// its place for bars elsewhere: along the bottom, on the other half, over the whole
// target, or on another monitor.
TEST(AdviceLayoutTest, NoticesStartBelowTheBarsAlongTheTopOverTheirSide) {
  const AdviceLayout layout = makeAdviceLayout({0, 0, 1280, 800}, 1.265625f, nullptr);
  ASSERT_EQ(layout.nextTop, 56);
  struct Case {
    const char* what;
    std::vector<AdviceRect> bars;
    int32_t top;
  };
  // A counted bar puts the stack at its bottom plus the line gap of 3, so 90 gives 93, but never
  // higher than 56: the bar 40 high would give 43 and changes nothing. The left bar ends at 600,
  // short of the middle at 640, and the full window fails the quarter rule, as 4 * 800 is over
  // 800.
  const Case kCases[] = {
      {"no bar", {}, 56},
      {"menu bar across the top, 90 high", {{0, 0, 1280, 90}}, 93},
      {"menu bar only on the right, 40 high", {{900, 0, 1280, 40}}, 56},
      {"a right part reaching below the usual top", {{1000, 0, 1280, 120}}, 123},
      {"bar on the left half", {{0, 0, 600, 120}}, 56},
      {"bands along the bottom", {{0, 720, 640, 800}, {640, 720, 1280, 800}}, 56},
      {"a window over the whole target", {{0, 0, 1280, 800}}, 56},
      {"a window starting below the usual top", {{0, 100, 1280, 150}}, 56},
      {"the menu bar and a band", {{0, 0, 1280, 90}, {0, 720, 1280, 800}}, 93},
  };
  for (const Case& c : kCases) EXPECT_EQ(noticesTop(layout, c.bars), c.top) << c.what;
  // The middle of this target is 1920, so a bar that ends at 1280 does not reach its stack.
  const AdviceLayout second = makeAdviceLayout({1280, 0, 2560, 800}, 1.265625f, nullptr);
  EXPECT_EQ(noticesTop(second, {{0, 0, 1280, 90}}), 56) << "the menu bar on the other monitor";
  EXPECT_EQ(noticesTop(second, {{1280, 0, 2560, 90}}), 93) << "the menu bar on this monitor";
}

TEST(AdviceLayoutTest, WithoutATargetThePrimaryScreenAtScaleOne) {
  // At scale 1 the parts are plain thousandths of 800: 15 gives 12, 8 gives 6.4, cut to 6, and 3
  // gives 2.4, cut to 2.
  const AdviceLayout layout = makeAdviceLayout({0, 0, 1280, 800}, 1.0f, nullptr);
  EXPECT_EQ(layout.fontHeight, 12);
  EXPECT_EQ(layout.margin, 8);
  EXPECT_EQ(layout.spacing, 6);
  EXPECT_EQ(layout.lineGap, 2);
}

TEST(AdviceLayoutTest, APopupJumpsToANewAreaThenHalvesItsWay) {
  int32_t y = 0;
  // No real right edge has this value, so the first call sees a changed edge and jumps.
  int32_t right = INT32_MAX;
  EXPECT_TRUE(moveTowards(y, right, 75, 1920));
  EXPECT_EQ(y, 75);
  struct Step {
    int32_t wanted;
    int32_t y;
    bool changed;
  };
  // Each step starts from the y the one before left. From 112 the distance 13 adds 6, giving 118;
  // at 124 the last pixel stays open and the result is still true. The final step goes up: 20 -
  // 124 = -104, half of it leads to 72.
  const Step kSteps[] = {{75, 75, false}, {125, 100, true}, {125, 112, true}, {125, 118, true},
                         {125, 121, true}, {125, 123, true}, {125, 124, true}, {125, 124, true}, {20, 72, true}};
  for (const Step& s : kSteps) {
    EXPECT_EQ(moveTowards(y, right, s.wanted, 1920), s.changed) << s.wanted << " " << s.y;
    EXPECT_EQ(y, s.y);
  }
}

TEST(AdviceLayoutTest, NewPopupsGoAfterTheLastNotificationSoLaterOnesAreDrawnAbove) {
  struct Case {
    std::vector<int> kinds;
    size_t index;
  };
  // Only kinds 1 and 2 move the index: in {3, 1, 2, 3} the last of them is at 2, so the new popup
  // goes to 3, before the closing 3. Without one it goes to the front.
  const Case kCases[] = {
      {{}, 0}, {{3}, 0}, {{1}, 1}, {{1, 3}, 1}, {{3, 1, 2, 3}, 3}, {{0, 4}, 0},
  };
  for (const Case& c : kCases) EXPECT_EQ(insertionIndex(c.kinds), c.index) << c.kinds.size();
}

}  // namespace
}  // namespace main
