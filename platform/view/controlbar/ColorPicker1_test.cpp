// The colour picker on its own: where its cells and petals lie, what a tap on each
// reports, the fan's turn, and the fade of a tap it refuses.
#include "platform/view/controlbar/ColorPicker1.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillora {
namespace view {
namespace controlbar {
namespace {

struct RecordingParent : ColorPicker1::Parent {
  int invalidates = 0;
  std::vector<DWORD> picked;
  void invalidate() override { ++invalidates; }
  void colorPicked(DWORD color, uint32_t) override { picked.push_back(color); }
};

constexpr int32_t kSize = 60;
constexpr float kAxis = 300;

TEST(ColorPicker1Test, CellsAndPetalsLieAroundTheAxis) {
  RecordingParent parent;
  ColorPicker1 picker(0xFF0000, kAxis, kSize, &parent, 1000);
  const ColorPicker1::Shape c = picker.cell(2, 3);
  EXPECT_NEAR(c.x, 279.622f, 0.01f);
  EXPECT_NEAR(c.y, -200.471f, 0.01f);
  EXPECT_FLOAT_EQ(c.size, 20);
  const struct {
    float p;
    bool below;
    float x, y, size;
    bool disc;
  } petals[] = {
      {-1, true, 194.592f, -97.036f, 23.467f, false},
      {1, false, 405.408f, -97.036f, 23.467f, false},
      {-4, true, 49.941f, -174.0f, 18.0f, true},  // green: a disc
      {6, false, 541.429f, -230.0f, 14.4f, false},
  };
  for (const auto& p : petals) {
    SCOPED_TRACE(p.p);
    const ColorPicker1::Shape s = picker.petal(p.p, 0, p.below);
    EXPECT_NEAR(s.x, p.x, 0.01f);
    EXPECT_NEAR(s.y, p.y, 0.01f);
    EXPECT_NEAR(s.size, p.size, 0.01f);
    EXPECT_EQ(s.disc, p.disc);
  }
}

TEST(ColorPicker1Test, ACellTapReportsItsTintAndShade) {
  RecordingParent parent;
  ColorPicker1 picker(0xFF0000, kAxis, kSize, &parent, 1000);
  EXPECT_TRUE(picker.down(279.6f, -200.5f, 0, 0, 1100));
  EXPECT_EQ(picker.white(), 2);
  EXPECT_EQ(picker.dark(), 3);
  EXPECT_EQ(parent.picked, std::vector<DWORD>{0xA03F3F});
}

// The petal next to the axis: the new hue with the same tint and shade at once; the fan
// turns there in 300 ms (across red: from 12 down to 11).
TEST(ColorPicker1Test, APetalTapKeepsTintAndShadeAndTurnsTheFan) {
  RecordingParent parent;
  ColorPicker1 picker(0xA00000, kAxis, kSize, &parent, 1000);
  ASSERT_EQ(picker.white(), 0);
  ASSERT_EQ(picker.dark(), 3);
  EXPECT_TRUE(picker.down(194.6f, -97.0f, 0, 0, 2000));
  EXPECT_EQ(picker.hue(), 11);
  EXPECT_EQ(parent.picked, std::vector<DWORD>{0xA00050});
  EXPECT_FLOAT_EQ(picker.turnAt(2000), 12.0f);
  EXPECT_NEAR(picker.turnAt(2150), 11.5f, 0.01f);
  EXPECT_FLOAT_EQ(picker.turnAt(2300), 11.0f);

  // Then the petal on the other side, turning back to red.
  EXPECT_TRUE(picker.down(405.4f, -97.0f, 0, 0, 3000));
  EXPECT_EQ(picker.hue(), 0);
  EXPECT_EQ(parent.picked.back(), 0xA00000u);
  EXPECT_FLOAT_EQ(picker.turnAt(3300), 0.0f);
}

TEST(ColorPicker1Test, ATapElsewhereFadesAndIsRefused) {
  RecordingParent parent;
  ColorPicker1 picker(0xFF0000, kAxis, kSize, &parent, 1000);
  EXPECT_EQ(picker.alphaAt(1000), 1);
  EXPECT_EQ(picker.alphaAt(1500), 255);
  EXPECT_FALSE(picker.down(kAxis, 30, 0, 0, 2000));
  EXPECT_TRUE(parent.picked.empty());
  EXPECT_EQ(picker.alphaAt(2300), 0);
  Ptr<bitmap::wBitmap32> picture = bitmap::wBitmap32::create(10, 10);
  Canvas canvas(picture.get());
  EXPECT_TRUE(picker.draw(canvas, 2100));
  EXPECT_FALSE(picker.draw(canvas, 2300));
}

}  // namespace
}  // namespace controlbar
}  // namespace view
}  // namespace quillora
