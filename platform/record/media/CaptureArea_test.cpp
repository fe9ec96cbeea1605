#include "platform/record/media/CaptureArea.h"

#include <gtest/gtest.h>

namespace quillora::media {
namespace {

// Two monitors side by side, the second to the right; a third left of the primary.
const std::vector<ScreenRect> kMonitors = {{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}, {-1280, 0, 0, 1024}};
const ScreenRect kVirtual = {-1280, 0, 3840, 1080};

TEST(CaptureAreaTest, RectanglesAndTheirSource) {
  using K = CaptureArea::Kind;
  struct Case {
    ScreenRect rect;
    K kind;
    int32_t monitor, x, y, w, h;
  } cases[] = {
      {{100, 50, 740, 410}, K::kMonitor, 0, 100, 50, 640, 360},
      {{1920, 0, 3840, 1080}, K::kMonitor, 1, 0, 0, 1920, 1080},     // second monitor: its DC at 0, 0
      {{2000, 100, 2640, 460}, K::kMonitor, 1, 80, 100, 640, 360},
      {{-1000, 10, -360, 370}, K::kMonitor, 2, 280, 10, 640, 360},   // negative screen coordinates
      {{1600, 0, 2240, 360}, K::kVirtualScreen, -1, 1600, 0, 640, 360},  // across two monitors
      {{0, 0, 1, 1}, K::kMonitor, 0, 0, 0, 1, 1},
      {{0, 0, 0, 360}, K::kNone, -1, 0, 0, 0, 0},                   // empty
      {{640, 360, 0, 0}, K::kNone, -1, 0, 0, 0, 0},                 // negative size
      {{3800, 0, 3900, 100}, K::kNone, -1, 0, 0, 0, 0},             // partly outside
      {{5000, 0, 5640, 360}, K::kNone, -1, 0, 0, 0, 0},             // outside
      {{0, 0, 32767, 100}, K::kNone, -1, 0, 0, 0, 0},               // wider than the screens
      {{-2147483647, 0, 2147483647, 10}, K::kNone, -1, 0, 0, 0, 0},  // no overflow
  };
  for (const Case& c : cases) {
    const CaptureArea area = findCaptureArea(c.rect, kMonitors, kVirtual);
    SCOPED_TRACE(::testing::Message() << c.rect.left << "," << c.rect.top << "," << c.rect.right << "," << c.rect.bottom);
    EXPECT_EQ(area.kind, c.kind);
    if (c.kind == K::kNone) continue;
    EXPECT_EQ(area.monitor, c.monitor);
    EXPECT_EQ(area.sourceX, c.x);
    EXPECT_EQ(area.sourceY, c.y);
    EXPECT_EQ(area.width, c.w);
    EXPECT_EQ(area.height, c.h);
  }
}

TEST(CaptureAreaTest, FrameOfTwoGigabytesIsRefused) {
  const ScreenRect huge = {0, 0, 32768, 16384};  // 2^31 bytes at 4 a pixel
  EXPECT_EQ(findCaptureArea(huge, {huge}, huge).kind, CaptureArea::Kind::kNone);
  const ScreenRect big = {0, 0, 32768, 16383};
  EXPECT_EQ(findCaptureArea(big, {big}, big).kind, CaptureArea::Kind::kMonitor);
}

}  // namespace
}  // namespace quillora::media
