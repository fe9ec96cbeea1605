// The live sources' portable parts: the video pacing and the sound time line against
// vectors on a scripted stream time, the sound buffer's whole frames, and the I420
// conversion's numbers.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/record/avi/FramePacer.h"
#include "platform/record/avi/SoundBuffer.h"
#include "platform/record/avi/SoundTimeline.h"

namespace quillora::avi {
namespace {

constexpr int64_t D = 333333;

TEST(FramePacerTest, PacesEarlyFramesAndLetsLateOnesKeepTheirTime) {
  struct Step {
    int64_t now;          // stream time when the frame is asked for
    bool early;           // the pacer makes it wait
    int64_t nowAfterWait; // when it is taken after the wait
    int64_t start, end, lastEnd;
  };
  const Step steps[] = {
      {0, false, 0, 0, D, D},                               // before the run: stream time 0
      {0, false, 0, 0, D / 2, D / 2},                       // still 0: half a slot
      {100000, true, 166700, 166700, D / 2 + D, D / 2 + D}, // faster than real time: waits for its slot
      {2000000, false, 0, 2000000, 2000000 + D, D / 2 + 2 * D},  // late: real time, the line moves one slot
      {2100000, false, 0, 2100000, 2100000 + D, D / 2 + 3 * D},
  };
  FramePacer pacer(D);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.now);
    ASSERT_EQ(pacer.early(step.now), step.early);
    const FrameTimes times = pacer.stamp(step.early ? step.nowAfterWait : step.now, step.early);
    EXPECT_EQ(times.start, step.start);
    EXPECT_EQ(times.end, step.end);
    EXPECT_EQ(pacer.lastEnd(), step.lastEnd);
  }
}

TEST(FramePacerTest, ConnectedFrameDurationReplacesThirtyFramesASecond) {
  FramePacer pacer(D);
  pacer.setDuration(400000);  // 25 frames a second
  EXPECT_EQ(pacer.stamp(0, false).end, 400000);
  EXPECT_TRUE(pacer.early(200000));
  EXPECT_EQ(pacer.stamp(400000, true).end, 800000);
}

TEST(SoundTimelineTest, GaplessUntilADiscontinuityOrRestartReanchors) {
  // 48 kHz stereo 16-bit: 192,000 bytes a second; 1920 bytes last 100,000 units (10 ms).
  constexpr uint32_t kRate = 192000;
  enum Mark { kNone, kDiscontinuity, kRestart };
  struct Step {
    Mark mark;
    int64_t now;
    int64_t start, end;
    bool discontinuity;
  };
  const Step steps[] = {
      {kNone, 5000000, 4900000, 5000000, true},            // the first sample ends at the stream time
      {kNone, 9999999, 5000000, 5100000, false},           // gap-less: the stream time is not read
      {kDiscontinuity, 5150000, 5100000, 5200000, true},   // never before the last end
      {kDiscontinuity, 8000000, 7900000, 8000000, true},   // after a pause: at the stream time
      {kRestart, 8050000, 7950000, 8050000, true},         // a restart ends at the stream time
      {kNone, 0, 8050000, 8150000, false},
  };
  SoundTimeline timeline;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.now);
    if (step.mark == kDiscontinuity) timeline.markDiscontinuity();
    if (step.mark == kRestart) timeline.markRestart();
    const SoundTimes times = timeline.stamp(1920, kRate, step.now);
    EXPECT_EQ(times.start, step.start);
    EXPECT_EQ(times.end, step.end);
    EXPECT_EQ(times.discontinuity, step.discontinuity);
  }
}

TEST(SoundBufferTest, FullBufferDropsWholeFramesOnly) {
  SoundBuffer buffer(4, 10);  // room for two and a half frames
  const uint8_t frames[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  EXPECT_EQ(buffer.append(frames, 3), 2u);
  EXPECT_EQ(buffer.size(), 8u);
  EXPECT_EQ(buffer.append(frames, 1), 0u);  // two bytes of room: a half frame is not taken

  uint8_t out[8] = {};
  EXPECT_EQ(buffer.take(out, 6), 4u);  // whole frames of the room
  EXPECT_EQ(std::memcmp(out, frames, 4), 0);
  EXPECT_EQ(buffer.append(frames + 8, 1), 1u);
  EXPECT_EQ(buffer.take(out, sizeof out), 8u);
  const uint8_t expected[8] = {5, 6, 7, 8, 9, 10, 11, 12};  // channels still in order
  EXPECT_EQ(std::memcmp(out, expected, 8), 0);
  EXPECT_EQ(buffer.size(), 0u);
}

TEST(SoundBufferTest, SilentPacketIsZeros) {
  SoundBuffer buffer(4, 64);
  EXPECT_EQ(buffer.append(nullptr, 2), 2u);
  uint8_t out[8];
  std::memset(out, 0xAA, sizeof out);
  EXPECT_EQ(buffer.take(out, sizeof out), 8u);
  for (uint8_t byte : out) EXPECT_EQ(byte, 0);
}

}  // namespace
}  // namespace quillora::avi
