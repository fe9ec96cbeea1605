#include "platform/record/media/FrameSlots.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillora::media {
namespace {

constexpr uint64_t kFrequency = 10'000'000;
constexpr int64_t kStart = 5'000;

// 100-ns units as the 90 kHz ticks of an MP4 file, truncated as the writer does.
uint64_t fileTicks(int64_t time) { return static_cast<uint64_t>(time) * 9 / 1000; }

// A loop that waits for each slot, then copies for copyTicks[i % n]: the frames' times
// as the file gets them.
std::vector<int64_t> record(FrameSlots& slots, const std::vector<int64_t>& copyTicks, int frames) {
  std::vector<int64_t> times;
  int64_t now = kStart;
  for (int i = 0; i < frames; ++i) {
    if (slots.due(kStart) > now) now = slots.due(kStart);  // the loop's wait
    times.push_back(slots.time(slots.take(now, kStart)));
    now += copyTicks[static_cast<size_t>(i) % copyTicks.size()];
  }
  return times;
}

// Copies of any cost give times on the 30 fps grid, a whole number of slots apart: the
// file's 90 kHz ticks are multiples of 3,000. A copy that fits its slot drops nothing; one
// longer than a slot passes slots, and they are counted.
TEST(FrameSlotsTest, TimesLieOnTheGridWhateverTheCopyCosts) {
  struct Case {
    const char* what;
    std::vector<int64_t> copyTicks;
    uint64_t missed;
  } cases[] = {
      {"instant", {10}, 0},
      {"uneven within the slot", {250'000, 20'000, 330'000, 5'000}, 0},
      {"1.5 slots, then a short one", {500'000, 10}, 0},
      {"one copy of 2.5 slots in four", {833'333, 10, 10, 10}, 25},
      {"always 2.5 slots: three slots of every five missed", {833'333}, 148},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FrameSlots slots(kFrequency, 30);
    const std::vector<int64_t> times = record(slots, c.copyTicks, 100);
    EXPECT_EQ(times.front(), 0);
    for (size_t i = 0; i < times.size(); ++i) {
      EXPECT_EQ(fileTicks(times[i]) % 3000, 0u) << i;
      if (i > 0) {
        EXPECT_GE(times[i] - times[i - 1], 333'333) << i;
      }
    }
    EXPECT_EQ(slots.missed(), c.missed);
    EXPECT_EQ(slots.taken(), 100u);
  }
}

// 300 slots of an instant copy end exactly 10 s on: the slots do not drift.
TEST(FrameSlotsTest, NoDrift) {
  FrameSlots slots(kFrequency, 30);
  record(slots, {1}, 300);
  EXPECT_EQ(slots.due(kStart), kStart + 10 * static_cast<int64_t>(kFrequency));
  EXPECT_EQ(slots.time(300), 100'000'000);
  EXPECT_EQ(slots.time(1), 333'334);
  EXPECT_EQ(slots.ticks(1), 333'334);
  EXPECT_EQ(slots.ticks(3), 1'000'000);
  EXPECT_EQ(slots.slotTicks(), 333'334);
}

// A clock read before the slot's start, or a start moved forward (a resume), never gives a
// slot twice: the next slot is taken.
TEST(FrameSlotsTest, NeverTheSameSlotTwice) {
  FrameSlots slots(kFrequency, 30);
  EXPECT_EQ(slots.take(kStart + 400'000, kStart), 1u);
  EXPECT_EQ(slots.take(kStart + 400'000, kStart), 2u);
  EXPECT_EQ(slots.take(kStart - 1'000, kStart), 3u);
  EXPECT_EQ(slots.missed(), 0u);
  EXPECT_EQ(slots.take(kStart + 10 * static_cast<int64_t>(kFrequency), kStart), 300u);
  EXPECT_EQ(slots.missed(), 296u);
}

// The resumed start (the recorded span plus one slot before now) gives the slot after the
// last one before the pause, at once.
TEST(FrameSlotsTest, ResumeContinuesWithTheNextSlot) {
  FrameSlots slots(kFrequency, 30);
  uint64_t last = 0;
  for (int i = 0; i < 59; ++i) last = slots.take(slots.due(kStart), kStart);
  ASSERT_EQ(last, 58u);
  const int64_t resumedAt = kStart + 3600 * static_cast<int64_t>(kFrequency);
  const int64_t newStart = resumedAt - slots.ticks(last) - slots.slotTicks();
  EXPECT_LE(slots.due(newStart), resumedAt);
  EXPECT_EQ(slots.take(resumedAt, newStart), 59u);
  EXPECT_EQ(slots.missed(), 0u);
}

// Other rates and counters: a 3,579,545 Hz counter and 25 or 60 fps keep whole ticks.
TEST(FrameSlotsTest, OtherRatesAndCounters) {
  for (uint32_t fps : {25u, 30u, 60u}) {
    FrameSlots slots(3'579'545, fps);
    for (uint64_t n = 0; n < 1000; ++n) {
      ASSERT_EQ(fileTicks(slots.time(n)), n * (90'000 / fps)) << fps << " " << n;
    }
  }
  FrameSlots zero(0, 0);  // guarded: one slot a tick
  EXPECT_EQ(zero.take(10, 0), 10u);
}

}  // namespace
}  // namespace quillora::media
