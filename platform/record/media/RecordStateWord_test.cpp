#include "platform/record/media/RecordStateWord.h"

#include <gtest/gtest.h>

namespace quillora::media {
namespace {

TEST(RecordStateWordTest, BitsAndSeconds) {
  constexpr int64_t f = 10'000'000;
  struct Case {
    uint32_t state;
    int64_t elapsed;
    uint32_t word;
  } cases[] = {
      {0, 50 * f, 0},                                          // stopped: nothing
      {kStateRecording, 0, 0x40000000},                         // just started
      {kStateRecording, 3 * f - 1, 0x40000002},                 // whole seconds only
      {kStateRecording | kStatePaused, 7 * f, 0xC0000007},      // paused keeps its seconds
      {kStateRecording, (int64_t{1} << 24) * f + 5 * f, 0x40000005},  // 24 bits wrap
      {kStateRecording, -f, 0x40000000},                        // never negative
  };
  for (const Case& c : cases) EXPECT_EQ(recordStateWord(c.state, c.elapsed, f), c.word) << c.elapsed;
  EXPECT_EQ(recordStateWord(kStateRecording, 5 * f, 0), 0x40000000u) << "no frequency yet";
}

// Ten seconds recorded, then a pause of an hour: the next frame follows by one slot.
TEST(RecordStateWordTest, ResumeCutsThePausedSpan) {
  constexpr int64_t f = 10'000'000;
  const int64_t start = 1'000 * f;
  const int64_t elapsed = 10 * f;
  const int64_t now = start + elapsed + 3600 * f;
  const int64_t newStart = resumedStart(now, elapsed, 333'334);
  EXPECT_EQ(now - newStart, elapsed + 333'334);
}

}  // namespace
}  // namespace quillora::media
