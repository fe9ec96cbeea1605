#include "platform/video/FrameDoubleBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "platform/video/MemoryFrameStore.h"

namespace quillora::video {
namespace {

using S = BufferState;

class DoubleBuffer : public ::testing::Test {
 protected:
  MemoryFrameStore store;
  int readyCalls = 0;
  FrameDoubleBuffer buffers{store, [this] { ++readyCalls; }};

  // Writes a whole frame of value, as the renderer would; false when it was dropped.
  bool write(uint32_t value, int32_t width = 4, int32_t height = 2) {
    VideoFrame* frame = buffers.lockBuffer(width, height);
    if (frame == nullptr) return false;
    std::fill(frame->bits, frame->bits + width * height, value);
    buffers.unlockBuffer(frame);
    return true;
  }
  // The value of the frame the drawing gets now, 0 for none.
  uint32_t paint() {
    const VideoFrame* frame = buffers.takeReady();
    if (frame == nullptr) return 0;
    const uint32_t value = frame->bits[0];
    buffers.releaseShown(frame);
    return value;
  }
  void expectStates(S first, S second) {
    EXPECT_EQ(buffers.state(0), first);
    EXPECT_EQ(buffers.state(1), second);
  }
};

TEST_F(DoubleBuffer, TwoFramesBeforeAPaintOnlyTheNewerIsDrawn) {
  ASSERT_TRUE(write(1));
  expectStates(S::Ready, S::Free);
  ASSERT_TRUE(write(2));
  expectStates(S::Free, S::Ready);  // the older one was given back
  ASSERT_TRUE(write(3));            // into the free buffer 0, freeing buffer 1
  expectStates(S::Ready, S::Free);
  EXPECT_EQ(paint(), 3u);
  EXPECT_EQ(paint(), 0u);
  expectStates(S::Free, S::Free);
  EXPECT_EQ(readyCalls, 3);
}

TEST_F(DoubleBuffer, WhichBufferAFrameGetsWhileTheOtherIsBusy) {
  // Buffer 0 shown, buffer 1 ready: the ready one is overwritten by the newer frame.
  ASSERT_TRUE(write(1));
  const VideoFrame* shown = buffers.takeReady();
  ASSERT_NE(shown, nullptr);
  ASSERT_TRUE(write(2));
  expectStates(S::Shown, S::Ready);
  VideoFrame* writing = buffers.lockBuffer(4, 2);
  ASSERT_NE(writing, nullptr);
  expectStates(S::Shown, S::Writing);
  // Both busy: a frame arriving now is dropped, and nothing changes.
  EXPECT_EQ(buffers.lockBuffer(4, 2), nullptr);
  expectStates(S::Shown, S::Writing);
  EXPECT_EQ(buffers.takeReady(), nullptr);
  // The shown frame was not touched by the writer meanwhile.
  EXPECT_EQ(shown->bits[0], 1u);
  buffers.releaseShown(shown);
  buffers.unlockBuffer(writing);
  expectStates(S::Free, S::Ready);
}

TEST_F(DoubleBuffer, AFailedRecreationGivesTheBufferBack) {
  ASSERT_TRUE(write(1));
  EXPECT_EQ(paint(), 1u);
  store.setMaxPixels(100);
  // A frame too large for the store is dropped, and its buffer is free again at once.
  EXPECT_FALSE(write(2, 640, 480));
  expectStates(S::Free, S::Free);
  EXPECT_EQ(paint(), 0u);
  // The next frame that fits is drawn, at its size, in the same buffer.
  ASSERT_TRUE(write(3, 10, 10));
  expectStates(S::Ready, S::Free);
  const VideoFrame* frame = buffers.takeReady();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->width, 10);
  EXPECT_EQ(frame->height, 10);
  EXPECT_EQ(frame->bits[99], 3u);
  buffers.releaseShown(frame);
}

TEST_F(DoubleBuffer, CallsThatDoNotFitTheStateChangeNothing) {
  // A size below one pixel is never asked of the store.
  EXPECT_EQ(buffers.lockBuffer(0, 10), nullptr);
  EXPECT_EQ(buffers.lockBuffer(10, -1), nullptr);
  expectStates(S::Free, S::Free);
  VideoFrame foreign;
  buffers.unlockBuffer(&foreign);
  buffers.unlockBuffer(nullptr);
  buffers.releaseShown(&foreign);
  expectStates(S::Free, S::Free);
  // A ready buffer is not freed by a release meant for a shown one, nor handed back
  // twice by the writer.
  VideoFrame* frame = buffers.lockBuffer(4, 2);
  ASSERT_NE(frame, nullptr);
  buffers.unlockBuffer(frame);
  buffers.unlockBuffer(frame);
  buffers.releaseShown(frame);
  expectStates(S::Ready, S::Free);
  EXPECT_EQ(readyCalls, 1);
}

// The renderer's thread and the drawing thread at once: every drawn frame is whole (all
// its pixels from one write, at that write's size) and newer than the one drawn before.
TEST(DoubleBufferThreads, DrawnFramesAreWholeAndNewer) {
  MemoryFrameStore store;
  FrameDoubleBuffer buffers(store);
  constexpr uint32_t kFrames = 3000;
  std::atomic<bool> done{false};
  auto sizeOf = [](uint32_t n) { return 8 + int32_t(n / 500 % 3) * 4; };

  std::thread writer([&] {
    for (uint32_t n = 1; n <= kFrames; ++n) {
      const int32_t side = sizeOf(n);
      VideoFrame* frame = buffers.lockBuffer(side, side + 1);
      if (frame == nullptr) continue;  // dropped
      std::fill(frame->bits, frame->bits + side * (side + 1), n);
      buffers.unlockBuffer(frame);
    }
    done.store(true);
  });

  uint32_t last = 0;
  uint32_t drawn = 0;
  bool whole = true;
  bool newer = true;
  for (;;) {
    const bool finished = done.load();
    const VideoFrame* frame = buffers.takeReady();
    if (frame == nullptr) {
      if (finished) break;
      std::this_thread::yield();
      continue;
    }
    const uint32_t n = frame->bits[0];
    const int32_t side = sizeOf(n);
    whole = whole && frame->width == side && frame->height == side + 1 &&
            std::all_of(frame->bits, frame->bits + side * (side + 1),
                        [n](uint32_t v) { return v == n; });
    newer = newer && n > last;
    last = n;
    ++drawn;
    buffers.releaseShown(frame);
  }
  writer.join();
  EXPECT_TRUE(whole);
  EXPECT_TRUE(newer);
  EXPECT_GE(drawn, 1u);
  // The last frame written is always drawn: nothing holds a buffer at the end.
  EXPECT_EQ(last, kFrames);
}

}  // namespace
}  // namespace quillora::video
