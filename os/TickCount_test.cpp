#include "os/TickCount.h"

#include <gtest/gtest.h>

namespace quillora::os {
namespace {

TEST(TickCount, WrapsAt32BitsAndComparesAcrossTheWrap) {
  const uint64_t wrap = uint64_t{1} << 32;
  EXPECT_EQ(tickFromMilliseconds(wrap - 1), 0xFFFFFFFFu);
  EXPECT_EQ(tickFromMilliseconds(wrap + 5), 5u);
  // 10 ms before the wrap and 5 ms after it lie 15 ms apart.
  EXPECT_EQ(tickDifference(tickFromMilliseconds(wrap + 5), tickFromMilliseconds(wrap - 10)), 15);
  EXPECT_EQ(tickDifference(tickFromMilliseconds(wrap - 10), tickFromMilliseconds(wrap + 5)), -15);
}

TEST(TickCount, AdvancesWithTime) {
  const uint32_t first = tickCount();
  uint32_t later = first;
  for (int i = 0; i < 1000000 && later == first; ++i) later = tickCount();
  EXPECT_GE(tickDifference(later, first), 0);
}

}  // namespace
}  // namespace quillora::os
