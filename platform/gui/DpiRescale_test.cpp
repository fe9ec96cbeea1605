#include "platform/gui/DpiRescale.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quillora::gui {
namespace {

// Two monitors side by side: A (0, 0)-(1000, 800) and B (1000, 0)-(2500, 1200). A
// rectangle belongs to the monitor it overlaps most (its nearest one).
int32_t overlap(const IRect& a, const IRect& b) {
  const int32_t w = std::min(a.right, b.right) - std::max(a.left, b.left);
  const int32_t h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
  return w > 0 && h > 0 ? w * h : 0;
}
const IRect kA(0, 0, 1000, 800);
const IRect kB(1000, 0, 2500, 1200);
bool onB(const IRect& r) { return overlap(r, kB) > overlap(r, kA); }

TEST(DpiRescale, ScalesAboutTheCentreOrThePointer) {
  DpiRescaleInput in;
  in.normal = IRect(1200, 100, 1600, 400);
  in.monitor = kB;
  in.scaleX = in.scaleY = 1.5f;
  // About the centre (1400, 250): 600 x 450.
  EXPECT_EQ(rescaleForDpi(in, onB), IRect(1100, 25, 1700, 475));
  // About the pointer on the caption (1300, 110).
  in.atPointer = true;
  in.pointerX = 1300;
  in.pointerY = 110;
  EXPECT_EQ(rescaleForDpi(in, onB), IRect(1150, 95, 1750, 545));
}

TEST(DpiRescale, PositionsScaleByTheHorizontalFactor) {
  DpiRescaleInput in;
  in.normal = IRect(1200, 100, 1600, 400);
  in.monitor = kB;
  in.scaleX = 2.0f;
  in.scaleY = 1.5f;
  // Width 800, height 450; the top moves by the horizontal factor about y = 250.
  EXPECT_EQ(rescaleForDpi(in, onB), IRect(1000, -50, 1800, 400));
}

TEST(DpiRescale, PulledBackAcrossTheSideEdgeThatCutsTheWindow) {
  // Mostly on B; dragged by a point near its right end while B's DPI doubles: scaled
  // about the pointer it would lie mostly on A, so it is scaled about B's left edge.
  DpiRescaleInput in;
  in.normal = IRect(900, 100, 1150, 300);
  in.monitor = kB;
  in.scaleX = in.scaleY = 2.0f;
  in.atPointer = true;
  in.pointerX = 1140;
  in.pointerY = 110;
  EXPECT_EQ(rescaleForDpi(in, onB), IRect(800, 90, 1300, 490));
  // Scaled about its centre it stays on B: nothing to pull back.
  in.normal = IRect(1100, 100, 1500, 300);
  in.atPointer = false;
  in.scaleX = in.scaleY = 0.5f;
  EXPECT_EQ(rescaleForDpi(in, onB), IRect(1200, 150, 1400, 250));
}

TEST(DpiRescale, TheHorizontalEdgeWhenNoSideEdgeCutsTheWindow) {
  // Two monitors one above the other: T (0, 0)-(1000, 800) and U (0, 800)-(1000, 1800).
  const IRect top(0, 0, 1000, 800);
  const IRect under(0, 800, 1000, 1800);
  auto onUnder = [&](const IRect& r) { return overlap(r, under) > overlap(r, top); };
  DpiRescaleInput in;
  in.normal = IRect(100, 700, 500, 1000);
  in.monitor = under;
  in.scaleX = in.scaleY = 0.5f;
  EXPECT_EQ(rescaleForDpi(in, onUnder), IRect(200, 775, 400, 925));

  // Neither side of U (x 0 and 1000) cuts the window, U's top (800, nearer to the centre
  // y 850 than its bottom) does: the window is scaled down from there.
  in.normal = IRect(100, 600, 500, 1100);
  in.scaleX = in.scaleY = 2.0f;
  auto never = [](const IRect&) { return false; };
  EXPECT_EQ(rescaleForDpi(in, never), IRect(-100, 400, 700, 1400));
}

}  // namespace
}  // namespace quillora::gui
