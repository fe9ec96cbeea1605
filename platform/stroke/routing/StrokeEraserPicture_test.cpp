// The eraser at work as the user sees it: ruled paper, a few lines of ink, and a finger
// in eraser mode halfway through a wave across them, its band showing the paper through
// the ink and its cursor under the finger. Drawn through the board view's real workers
// and archive; saved as "eraser_at_work.png" in the build folder. Every build draws the
// very same pixels, so the checksum is pinned here.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "platform/document/PictureTestSupport.h"
#include "platform/stroke/routing/BoardViewTestSupport.h"

namespace quillora {
namespace stroke {
namespace {

using testsupport::BoardRig;

constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr uint32_t kPaper = 0xFFFBF8EE;
constexpr uint32_t kRule = 0xFFB8D0E8;
// FNV-1a of the screen's pixels, the same natively and under Wine.
constexpr uint32_t kScreenChecksum = 1380326820u;

bool awaitPath(StrokeEraser& eraser, uint32_t id, int n) {
  StrokeEraser::IdArrayQuilloraPoint contact{};
  return testsupport::awaitTrue([&] { return eraser.contactOf(id, contact) && contact.path.GetSize() >= n; });
}

TEST(StrokeEraserPicture, TheEraserAtWorkLooksTheSameInEveryBuild) {
  BoardRig rig(kWidth, kHeight, kPaper);
  for (int y = 24; y < kHeight; y += 24) rig.view.paper()->FillRect(0, y, kWidth, 1, kRule);
  ASSERT_TRUE(rig.note.attach());
  rig.view.redrawLayers();

  // Four lines of handwriting-like waves in two inks.
  const uint32_t kInks[] = {0xFF203050, 0xFF8A1C2B};
  uint32_t t = rig.clock.now();
  for (int row = 0; row < 4; ++row) {
    rig.view.penLine = LineInfo::fromBytes(SolidLineInfo::toBytes(row == 2 ? 10.0f : 5.0f, kInks[row % 2]));
    const float y = 40.0f + 40.0f * row;
    rig.view.touchDown(1, 24, y, 4, t);
    for (int i = 1; i <= 34; ++i) {
      const float x = 24.0f + 8.0f * i;
      rig.view.touchMove(1, x, y + 9.0f * std::sin(0.9f * i), 4, t += 6);
    }
    rig.view.touchUp(1, 296, y, 4, t += 6);
    ASSERT_TRUE(rig.settle([&] { return rig.versions() == row + 2; }));
  }

  // A finger in eraser mode, still down halfway through its wave.
  rig.view.disposer.setMode(0x20);
  rig.view.touchDown(7, 60, 20, 14, t += 100);
  int points = 1;
  for (int i = 1; i <= 12; ++i) {
    rig.view.touchMove(7, 60.0f + 15.0f * i, 20.0f + 12.0f * i + 10.0f * std::sin(0.7f * i), 14, t += 8);
    ++points;
  }
  auto* eraser = dynamic_cast<StrokeEraser*>(rig.view.disposer.eraserStroke());
  ASSERT_TRUE(eraser);
  ASSERT_TRUE(awaitPath(*eraser, 7, points));
  rig.view.composeScreen(IRect(0, 0, kWidth, kHeight));
  const bitmap::wBitmap32& screen = *rig.view.screen();
  EXPECT_TRUE(document::testsupport::looksLikeReference(screen, "eraser_at_work.png"));

  // The paper shows where the band crossed the ink, the rules with it; away from the
  // band the screen is the ink layer; the cursor sits under the finger.
  const bitmap::wBitmap32& ink = *rig.view.ink();
  int erased = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const uint32_t was = ink.row(y)[x];
      if (was != kPaper && was != kRule && (screen.row(y)[x] == kPaper || screen.row(y)[x] == kRule)) ++erased;
      if (x < 40 || x > 262) EXPECT_EQ(screen.row(y)[x], was) << x << "," << y;
    }
  }
  EXPECT_GT(erased, 400) << "ink taken on all four lines";
  EXPECT_EQ(screen.row(120)[187], kRule) << "a rule under the band on the third line";
  EXPECT_NE(ink.row(121)[187], kPaper) << "where there was ink";
  EXPECT_EQ(screen.row(121)[187], kPaper);
  EXPECT_EQ(screen.row(172)[240], StrokeEraser::kCursorColour);
  EXPECT_EQ(bitmap::testsupport::checksum(screen), kScreenChecksum);
  rig.view.touchUp(7, 240, 164, 14, t += 8);
}

}  // namespace
}  // namespace stroke
}  // namespace quillora
