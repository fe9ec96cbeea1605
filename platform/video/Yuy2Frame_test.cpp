#include "platform/video/Yuy2Frame.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/video/FrameDoubleBuffer.h"
#include "platform/video/MemoryFrameStore.h"

namespace quillora::video {
namespace {

TEST(Yuy2Frame, StudioRangeColours) {
  struct Case {
    int32_t y, u, v;
    uint32_t rgb;
  } cases[] = {
      {16, 128, 128, 0x000000},   // black
      {235, 128, 128, 0xFFFFFF},  // white
      {0, 128, 128, 0x000000},    // below black clips
      {255, 128, 128, 0xFFFFFF},  // above white clips
      {81, 90, 240, 0xFF0000},    // red
      {41, 240, 110, 0x0000FF},   // blue
      {126, 128, 128, 0x808080},  // grey: (298 * 110 + 128) >> 8
  };
  for (const Case& c : cases) {
    EXPECT_EQ(yuvToRgb(c.y, c.u, c.v), c.rgb) << c.y << " " << c.u << " " << c.v;
  }
}

class Yuy2Conversion : public ::testing::Test {
 protected:
  MemoryFrameStore store;
  FrameDoubleBuffer buffers{store};

  // The converted frame, read as the drawing would.
  std::vector<uint32_t> shown(int32_t width, int32_t height) {
    const VideoFrame* frame = buffers.takeReady();
    std::vector<uint32_t> pixels;
    if (frame == nullptr) return pixels;
    EXPECT_EQ(frame->width, width);
    EXPECT_EQ(frame->height, height);
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) pixels.push_back(*frame->at(x, y));
    buffers.releaseShown(frame);
    return pixels;
  }
};

// The grey of luma y with neutral chroma.
uint32_t grey(int32_t y) { return yuvToRgb(y, 128, 128); }

TEST_F(Yuy2Conversion, RowsStayUprightAndPairsShareTheirChroma) {
  // Row 0 (top): a red pair; row 1: greys 40 and 200.
  const std::vector<uint8_t> sample = {81, 90, 81, 240, 40, 128, 200, 128};
  ASSERT_EQ(convertYuy2Frame(sample.data(), sample.size(), 2, 2, buffers),
            FrameResult::Converted);
  EXPECT_EQ(shown(2, 2), (std::vector<uint32_t>{0xFF0000, 0xFF0000, grey(40), grey(200)}));
}

TEST_F(Yuy2Conversion, OddWidthReadsRowsOfWidthTimesTwoBytes) {
  // 3 x 2: each row is 6 bytes; the third pixel has Y and U, and borrows its row's V.
  // Exactly 12 bytes, so a read past the rows would fall outside the sample.
  const std::vector<uint8_t> sample = {50, 128, 60, 128, 70, 128,  // top
                                       81, 90, 81, 240, 81, 90};   // bottom: red
  ASSERT_EQ(convertYuy2Frame(sample.data(), sample.size(), 3, 2, buffers),
            FrameResult::Converted);
  EXPECT_EQ(shown(3, 2), (std::vector<uint32_t>{grey(50), grey(60), grey(70), 0xFF0000,
                                                0xFF0000, 0xFF0000}));
  // A 1-pixel-wide frame has no V at all: neutral chroma.
  const std::vector<uint8_t> narrow = {100, 128, 120, 128};
  ASSERT_EQ(convertYuy2Frame(narrow.data(), narrow.size(), 1, 2, buffers),
            FrameResult::Converted);
  EXPECT_EQ(shown(1, 2), (std::vector<uint32_t>{grey(100), grey(120)}));
}

TEST_F(Yuy2Conversion, BadSamplesAreDroppedWithoutTakingABuffer) {
  const std::vector<uint8_t> sample(640 * 480 * 2, 128);
  struct Case {
    const uint8_t* data;
    size_t length;
    int32_t width, height;
    FrameResult result;
  } cases[] = {
      {sample.data(), sample.size() - 1, 640, 480, FrameResult::ShortSample},
      {sample.data(), 0, 640, 480, FrameResult::ShortSample},
      {nullptr, sample.size(), 640, 480, FrameResult::ShortSample},
      // width x height x 2 overflows 32 bits; the sample is far too short.
      {sample.data(), sample.size(), 0x7FFFFFFF, 0x7FFFFFFF, FrameResult::ShortSample},
      {sample.data(), sample.size(), 0, 480, FrameResult::BadSize},
      {sample.data(), sample.size(), 640, -1, FrameResult::BadSize},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(convertYuy2Frame(c.data, c.length, c.width, c.height, buffers), c.result)
        << c.length << " " << c.width << " x " << c.height;
    EXPECT_EQ(buffers.state(0), BufferState::Free);
    EXPECT_EQ(buffers.state(1), BufferState::Free);
  }
  // A longer sample (padding after the frame) is fine.
  const std::vector<uint8_t> longer(640 * 480 * 2 + 16, 128);
  EXPECT_EQ(convertYuy2Frame(longer.data(), longer.size(), 640, 480, buffers),
            FrameResult::Converted);
}

TEST_F(Yuy2Conversion, NoFreeBufferDropsTheFrame) {
  const std::vector<uint8_t> sample(4 * 2 * 2, 128);
  // Both buffers being shown or written: nothing to write into.
  ASSERT_NE(buffers.lockBuffer(4, 2), nullptr);
  ASSERT_NE(buffers.lockBuffer(4, 2), nullptr);
  EXPECT_EQ(convertYuy2Frame(sample.data(), sample.size(), 4, 2, buffers),
            FrameResult::NoBuffer);
}

}  // namespace
}  // namespace quillora::video
