#include "platform/record/media/FramePacing.h"

#include <gtest/gtest.h>

namespace quillora::media {
namespace {

constexpr uint64_t kFrequency = 10'000'000;

// A copy that takes no time: frames follow the 30 fps slots exactly, without drift.
TEST(FramePacingTest, AnInstantCopyGetsThirtyFramesASecond) {
  FramePacing pacing(kFrequency, 30);
  EXPECT_EQ(pacing.due(), 0) << "the first frame waits for nothing";
  int64_t now = 5'000;
  int frames = 0;
  for (;;) {
    if (pacing.due() > now) now = pacing.due();  // the loop's wait
    if (now >= 5'000 + 10 * int64_t{kFrequency}) break;
    pacing.taken(now);
    ++frames;
    now += 10;  // the copy
  }
  EXPECT_EQ(frames, 300);
  EXPECT_EQ(pacing.due(), 5'000 + 10 * int64_t{kFrequency}) << "300 slots of a third of 10^6 ticks, no drift";
}

// Late frames are taken at once and the slots start again: no burst to catch up.
TEST(FramePacingTest, ALateFrameRestartsTheSlots) {
  FramePacing pacing(kFrequency, 30);
  pacing.taken(0);
  EXPECT_EQ(pacing.due(), 333'333);
  pacing.taken(400'000);  // inside the next slot
  EXPECT_EQ(pacing.due(), 666'666);
  pacing.taken(2'000'000);  // far behind
  EXPECT_EQ(pacing.due(), 2'333'333);
  pacing.restart();
  EXPECT_EQ(pacing.due(), 0);
  EXPECT_EQ(pacing.slotTicks(), 333'334);
}

}  // namespace
}  // namespace quillora::media
