#include "platform/gui/CaptionHighlight.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillora::gui {
namespace {

// The values of successive steps at the given ticks.
std::vector<int32_t> stepAt(CaptionHighlight& h, std::vector<uint32_t> ticks) {
  std::vector<int32_t> values;
  for (uint32_t t : ticks) {
    h.step(t);
    values.push_back(h.current());
  }
  return values;
}

TEST(CaptionHighlight, RisesAndFallsInOneHundredMilliseconds) {
  CaptionHighlight h;
  h.rise(1000);
  EXPECT_TRUE(h.rising());
  EXPECT_EQ(stepAt(h, {1000, 1025, 1050, 1099}), (std::vector<int32_t>{0, 25, 50, 99}));
  EXPECT_FALSE(h.settled());
  EXPECT_TRUE(h.step(1100));
  EXPECT_EQ(h.current(), 100);
  EXPECT_TRUE(h.settled());
  EXPECT_FALSE(h.step(1200)) << "a settled highlight does not change";

  h.fall(2000);
  EXPECT_EQ(stepAt(h, {2000, 2040, 2100, 2101}), (std::vector<int32_t>{100, 60, 0, 0}));
  EXPECT_TRUE(h.settled());
}

TEST(CaptionHighlight, AFallBeforeTheRiseEndedStartsFromOneHundred) {
  // The rise and the fall each start from the previous end value, not from the value
  // shown part-way.
  CaptionHighlight h;
  h.rise(0);
  h.step(30);
  EXPECT_EQ(h.current(), 30);
  h.fall(30);
  EXPECT_EQ(stepAt(h, {30, 80, 130}), (std::vector<int32_t>{100, 50, 0}));
}

TEST(CaptionHighlight, AFallAtZeroChangesNothing) {
  CaptionHighlight h;
  h.fall(500);
  EXPECT_TRUE(h.settled());
  EXPECT_EQ(h.target(), 0);
}

TEST(CaptionHighlight, RunsAcrossTheWrapOfTheTick) {
  CaptionHighlight h;
  h.rise(0xFFFFFFC0u);  // 64 ms before the wrap
  EXPECT_EQ(stepAt(h, {0xFFFFFFE0u, 4, 36}), (std::vector<int32_t>{32, 68, 100}));
  EXPECT_TRUE(h.settled());
}

}  // namespace
}  // namespace quillora::gui
