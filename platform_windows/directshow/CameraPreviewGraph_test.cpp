// The camera preview in Wine's real filter graph: a fake push source into the camera
// renderer, frames into a double buffer over plain memory.
#include "platform_windows/directshow/CameraPreviewGraph.h"

#include <gtest/gtest.h>

#include "platform/video/FrameDoubleBuffer.h"
#include "platform/video/MemoryFrameStore.h"
#include "platform/video/Yuy2Frame.h"
#include "platform_windows/directshow/ComTestSupport.h"
#include "platform_windows/directshow/FakeYuy2Source.h"
#include "platform_windows/directshow/TextureRenderer.h"

namespace quillora::directshow {
namespace {

using fake::FakeSourceOptions;
using fake::FakeYuy2Source;

constexpr DWORD kFrameWaitMs = 20000;  // the machine is shared: generous

class CameraPreviewGraphTest : public fake::ComTest {
 protected:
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

TEST_F(CameraPreviewGraphTest, StopsBeforeStartTwiceAndStartsAgain) {
  CameraPreviewGraph graph;
  graph.stop();  // nothing started
  EXPECT_FALSE(graph.running());
  EXPECT_EQ(graph.start(nullptr, buffer_), E_POINTER);

  FakeYuy2Source* source = FakeYuy2Source::create();
  ASSERT_EQ(graph.start(source, buffer_), S_OK);
  const video::VideoFrame* frame = waitForFrame(buffer_);
  ASSERT_NE(frame, nullptr);
  buffer_.releaseShown(frame);
  // A second start replaces the running preview with a new graph on the same source.
  ASSERT_EQ(graph.start(source, buffer_), S_OK);
  EXPECT_TRUE(graph.running());
  EXPECT_EQ(source->stream()->threadsStarted(), 2u);
  frame = waitForFrame(buffer_);
  ASSERT_NE(frame, nullptr);
  buffer_.releaseShown(frame);

  graph.stop();
  graph.stop();
  EXPECT_FALSE(graph.running());
  EXPECT_FALSE(source->stream()->IsConnected());
  EXPECT_FALSE(source->stream()->ThreadExists());
  // Stopped means stopped: no frame arrives any more. One delivered before the stop may
  // still wait to be shown.
  if (auto* waiting = buffer_.takeReady()) buffer_.releaseShown(waiting);
  const uint32_t delivered = source->stream()->delivered();
  Sleep(100);
  EXPECT_EQ(source->stream()->delivered(), delivered);
  EXPECT_EQ(buffer_.takeReady(), nullptr);
  source->Release();
}

TEST_F(CameraPreviewGraphTest, DestructorStopsThePreview) {
  FakeYuy2Source* source = FakeYuy2Source::create();
  {
    CameraPreviewGraph graph;
    ASSERT_EQ(graph.start(source, buffer_), S_OK);
    ASSERT_TRUE(fake::waitUntil([&] { return source->stream()->delivered() > 0; }));
  }
  EXPECT_FALSE(source->stream()->ThreadExists());
  EXPECT_FALSE(source->stream()->IsConnected());
  source->Release();
}

TEST_F(CameraPreviewGraphTest, NoFrameReachesTheTargetAfterStop) {
  FakeYuy2Source* source = FakeYuy2Source::create();
  fake::SlowTarget target;
  CameraPreviewGraph graph;
  ASSERT_EQ(graph.start(source, target), S_OK);
  // Stopped while the streaming thread is most likely inside the target.
  ASSERT_TRUE(fake::waitUntil([&] { return target.frames_.load() >= 2; }));
  Sleep(20);
  graph.stop();
  target.stopped_ = true;
  Sleep(150);
  EXPECT_EQ(target.late_.load(), 0);
  source->Release();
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
