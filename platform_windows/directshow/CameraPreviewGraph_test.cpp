// The camera preview in Wine's real filter graph: a fake push source into the camera
// renderer, frames into a double buffer over plain memory.
#include "platform_windows/directshow/CameraPreviewGraph.h"

#include <gtest/gtest.h>

#include "platform/video/FrameDoubleBuffer.h"
#include "platform/video/MemoryFrameStore.h"
#include "platform/video/Yuy2Frame.h"
#include "platform_windows/directshow/FakeYuy2Source.h"
#include "platform_windows/directshow/TextureRenderer.h"

namespace quillora::directshow {
namespace {

using fake::FakeSourceOptions;
using fake::FakeYuy2Source;

constexpr DWORD kFrameWaitMs = 20000;  // the machine is shared: generous

class CameraPreviewGraphTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
  void TearDown() override { CoUninitialize(); }

  // The first ready frame within the wait, or null.
  const video::VideoFrame* waitForFrame(video::FrameDoubleBuffer& buffer) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < kFrameWaitMs) {
      if (const video::VideoFrame* frame = buffer.takeReady()) return frame;
      Sleep(10);
    }
    return nullptr;
  }

  video::MemoryFrameStore store_;
  video::FrameDoubleBuffer buffer_{store_};
};

void expectPattern(const video::VideoFrame& frame) {
  for (int32_t y = 0; y < frame.height; ++y) {
    for (int32_t x = 0; x < frame.width; ++x) {
      uint8_t luma, u, v;
      fake::patternYuv(x, y, &luma, &u, &v);
      if (x % 2 == 0 && x + 1 < frame.width) {
        uint8_t l2, u2, v2;
        fake::patternYuv(x + 1, y, &l2, &u2, &v2);
        v = v2;
      } else if (x % 2 == 0) {
        // The last pixel of an odd row borrows the previous pair's V.
        uint8_t l2, u2, v2;
        fake::patternYuv(x - 1, y, &l2, &u2, &v2);
        v = x > 0 ? v2 : 128;
      }
      ASSERT_EQ(*frame.at(x, y), video::yuvToRgb(luma, u, v)) << "pixel " << x << "," << y;
    }
  }
}

TEST_F(CameraPreviewGraphTest, DeliversFramesOfTheSourceUpright) {
  struct Case {
    int32_t width;
    int32_t height;
  };
  const Case cases[] = {{64, 48}, {33, 7}};  // an odd width too
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
    FakeSourceOptions options;
    options.width = c.width;
    options.height = c.height;
    FakeYuy2Source* source = FakeYuy2Source::create(options);
    CameraPreviewGraph graph;
    ASSERT_EQ(graph.start(source, buffer_), S_OK);
    EXPECT_TRUE(graph.running());
    const video::VideoFrame* frame = waitForFrame(buffer_);
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->width, c.width);
    ASSERT_EQ(frame->height, c.height);
    expectPattern(*frame);
    buffer_.releaseShown(frame);
    graph.stop();
    EXPECT_FALSE(graph.running());
    EXPECT_EQ(source->stream()->threadsStarted(), 1u);
    source->Release();
  }
}

}  // namespace
}  // namespace quillora::directshow
