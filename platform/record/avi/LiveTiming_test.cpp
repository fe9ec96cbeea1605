// The live sources' portable parts: the video pacing and the sound time line against
// vectors on a scripted stream time, the sound buffer's whole frames, and the I420
// conversion's numbers.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/record/avi/FramePacer.h"
#include "platform/record/avi/Rgb32ToI420.h"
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

std::vector<uint8_t> solid(int32_t width, int32_t height, uint8_t r, uint8_t g, uint8_t b) {
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
  for (size_t i = 0; i < pixels.size(); i += 4) {
    pixels[i] = b;
    pixels[i + 1] = g;
    pixels[i + 2] = r;
  }
  return pixels;
}

TEST(Rgb32ToI420Test, LimitedRangeNumbers) {
  struct Case {
    uint8_t r, g, b;
    uint8_t y, u, v;
  };
  const Case cases[] = {
      {255, 255, 255, 235, 128, 128},
      {0, 0, 0, 16, 128, 128},
      {255, 0, 0, 82, 90, 240},
      {0, 0, 255, 41, 240, 110},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int{c.r} << "," << int{c.g} << "," << int{c.b});
    const auto pixels = solid(4, 2, c.r, c.g, c.b);
    std::vector<uint8_t> out(4 * 2 + 2 * 2);
    rgb32ToI420(pixels.data(), 4, 2, out.data());
    for (int i = 0; i < 8; ++i) EXPECT_EQ(out[i], c.y);
    EXPECT_EQ(out[8], c.u);
    EXPECT_EQ(out[9], c.u);
    EXPECT_EQ(out[10], c.v);
    EXPECT_EQ(out[11], c.v);
  }
}

TEST(Rgb32ToI420Test, BlocksAverageTheirFourPixelsAndRowsRunFromTheTop) {
  // The top row white, the rest black: the first block averages to grey 127 (truncated).
  std::vector<uint8_t> pixels = solid(2, 4, 255, 255, 255);
  for (size_t i = 2 * 4; i < 4 * 4; ++i) pixels[i] = 0;        // row 1 black
  for (size_t i = 2 * 4 * 2; i < pixels.size(); ++i) pixels[i] = 0;  // rows 2, 3 black
  std::vector<uint8_t> out(8 + 2 * 2);
  rgb32ToI420(pixels.data(), 2, 4, out.data());
  EXPECT_EQ(out[0], 235);  // the first row written first
  EXPECT_EQ(out[2], 16);
  EXPECT_EQ(out[8], 128);  // a grey block: no chroma
  EXPECT_EQ(out[9], 128);
}

TEST(Rgb32ToI420Test, OddSizeStaysInsideItsPlanes) {
  const auto pixels = solid(3, 3, 255, 255, 255);
  std::vector<uint8_t> out(9 + 2 + 4, 0xEE);  // planes, then guard bytes
  rgb32ToI420(pixels.data(), 3, 3, out.data());
  for (int i = 0; i < 9; ++i) EXPECT_EQ(out[i], 235);
  for (size_t i = 11; i < out.size(); ++i) EXPECT_EQ(out[i], 0xEE);
}

}  // namespace
}  // namespace quillora::avi
