#include "os/TickCount.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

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

// The standard library's steady clock is the reference: the tick must move within a few
// seconds, forward, and by the reference's time (within the tick's coarse steps), so a
// frozen clock or one in the wrong unit fails instead of hanging or passing.
TEST(TickCount, AdvancesWithTheSteadyClock) {
  using Clock = std::chrono::steady_clock;
  using std::chrono::milliseconds;
  const auto msBetween = [](Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration_cast<milliseconds>(to - from).count();
  };
  const Clock::time_point before = Clock::now();
  const uint32_t first = tickCount();
  const Clock::time_point after = Clock::now();

  uint32_t moved = first;
  while (moved == first && Clock::now() - after < std::chrono::seconds(5)) {
    std::this_thread::sleep_for(milliseconds(1));
    moved = tickCount();
  }
  ASSERT_NE(moved, first) << "the tick count did not move in 5 s";
  EXPECT_GT(tickDifference(moved, first), 0) << "the tick count went backwards";

  while (Clock::now() - after < milliseconds(200)) std::this_thread::sleep_for(milliseconds(10));
  const Clock::time_point laterBefore = Clock::now();
  const uint32_t later = tickCount();
  const Clock::time_point laterAfter = Clock::now();
  // The two ticks were read between these bounds; the slack covers GetTickCount's steps.
  const int64_t kStepSlack = 50;
  const int64_t elapsed = tickDifference(later, first);
  EXPECT_GE(elapsed, msBetween(after, laterBefore) - kStepSlack);
  EXPECT_LE(elapsed, msBetween(before, laterAfter) + kStepSlack);
}

}  // namespace
}  // namespace quillora::os
