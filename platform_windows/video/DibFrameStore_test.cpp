// The DIB-section frame buffers: a frame written through VideoFrame's rows lands upright
// in the bitmap GDI blits, sizes GDI cannot hold are refused, and the double buffer over
// them gives a buffer back when its re-creation fails.
#include "platform_windows/video/DibFrameStore.h"

#include <gtest/gtest.h>

#include "platform/video/FrameDoubleBuffer.h"

namespace platform_windows {
namespace {

using quillora::video::BufferState;
using quillora::video::FrameDoubleBuffer;
using quillora::video::VideoFrame;

// The pixel at (x, y) of the bitmap as GDI draws it, read back through a top-down copy.
COLORREF gdiPixel(HBITMAP bitmap, int x, int y) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  const COLORREF pixel = GetPixel(dc, x, y);
  SelectObject(dc, old);
  DeleteDC(dc);
  return pixel;
}

TEST(DibFrameStore, FrameRowsAreTheBitmapsRowsFromTheTop) {
  DibFrameStore store;
  VideoFrame frame;
  ASSERT_TRUE(store.create(1, 3, 2, frame));
  ASSERT_NE(store.bitmap(1), nullptr);
  EXPECT_EQ(store.bitmap(0), nullptr);
  *frame.at(0, 0) = 0x00FF0000;  // red at the top left
  *frame.at(2, 1) = 0x000000FF;  // blue at the bottom right
  GdiFlush();
  EXPECT_EQ(gdiPixel(store.bitmap(1), 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(gdiPixel(store.bitmap(1), 2, 1), RGB(0, 0, 255));
  EXPECT_EQ(gdiPixel(store.bitmap(1), 0, 1), RGB(0, 0, 0));
}

TEST(DibFrameStore, RefusedSizesLeaveTheSlotEmpty) {
  DibFrameStore store(100);
  VideoFrame frame;
  ASSERT_TRUE(store.create(0, 10, 10, frame));
  const struct {
    int slot;
    int32_t width, height;
  } refused[] = {{0, 0, 10}, {0, 10, -1}, {0, 11, 10}, {2, 4, 4}, {-1, 4, 4}};
  for (const auto& c : refused) {
    ASSERT_TRUE(store.create(0, 10, 10, frame));
    EXPECT_FALSE(store.create(c.slot, c.width, c.height, frame)) << c.slot << " " << c.width << "x" << c.height;
    EXPECT_TRUE(frame.empty());
    if (c.slot == 0) {
      EXPECT_EQ(store.bitmap(0), nullptr);
    }
  }
}

TEST(DibFrameStore, DoubleBufferGivesBackABufferThatCannotBeMade) {
  DibFrameStore store(640 * 480);
  FrameDoubleBuffer buffers(store);
  VideoFrame* first = buffers.lockBuffer(640, 480);
  ASSERT_NE(first, nullptr);
  buffers.unlockBuffer(first);
  // Larger than the store allows: dropped, and the buffer is free again at once.
  EXPECT_EQ(buffers.lockBuffer(1920, 1080), nullptr);
  EXPECT_EQ(buffers.state(1), BufferState::Free);
  EXPECT_EQ(buffers.state(0), BufferState::Ready);
  VideoFrame* next = buffers.lockBuffer(640, 480);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->width, 640);
  buffers.unlockBuffer(next);
}

}  // namespace
}  // namespace platform_windows
