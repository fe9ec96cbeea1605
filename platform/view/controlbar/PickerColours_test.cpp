// The colour picker's colours: the hue wheel, the tints and shades of a hue (the division
// truncating toward zero, so a shade of 3/8 keeps 160 of 255, not 159) and where the
// picker starts for a colour.
#include "platform/view/controlbar/PickerColours.h"

#include <gtest/gtest.h>

namespace quillora {
namespace view {
namespace controlbar {
namespace {

TEST(PickerColoursTest, HueWheel) {
  const struct {
    float p;
    uint32_t colour;
  } cases[] = {
      {0, 0xFF0000},   {1, 0xFF7F00},  {2, 0xFFFF00},    {3, 0x7FFF00},  {4, 0x00FF00},  {5, 0x00FF7F},
      {6, 0x00FFFF},   {7, 0x007FFF},  {8, 0x0000FF},    {9, 0x7F00FF},  {10, 0xFF00FF}, {11, 0xFF007F},
      {12, 0xFF0000},  {-1, 0xFF007F}, {13.5f, 0xFFBF00}, {-13, 0xFF007F}, {0.5f, 0xFF3F00},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.p);
    EXPECT_EQ(picker::hueColour(c.p), c.colour);
  }
}

TEST(PickerColoursTest, TintsAndShadesTruncate) {
  const struct {
    int32_t h, w, k;
    uint32_t colour;
  } cases[] = {
      {0, 0, 0, 0xFF0000}, {0, 0, 3, 0xA00000},  {0, 8, 0, 0xFFFFFF}, {0, 0, 8, 0x000000}, {0, 2, 3, 0xA03F3F},
      {1, 0, 3, 0xA05000},  // orange's green: 127 - 381 / 8 = 127 - 47
      {4, 4, 0, 0x7FFF7F}, {11, 4, 4, 0x807F7F}, {13, 0, 0, 0xFF7F00}, {-1, 0, 0, 0xFF007F},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.h << "," << c.w << "," << c.k);
    EXPECT_EQ(picker::colourOf(c.h, c.w, c.k), c.colour);
  }
}

TEST(PickerColoursTest, StartOfAColour) {
  const struct {
    uint32_t colour;
    int32_t hue, white, dark;
  } cases[] = {
      {0xFF0000, 0, 0, 0}, {0x000000, 0, 0, 8},  {0xFFFFFF, 0, 8, 0}, {0x808080, 0, 4, 4},
      {0x00FF00, 4, 0, 0}, {0x0000FF, 8, 0, 0},  {0xFF007F, 11, 0, 0},
      {0xFF0001, 12, 0, 0},  // just below red on the wheel: position 12, red again
      {0xA03F3F, 0, 2, 3},   // a cell's own colour gives that cell back
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.colour);
    const picker::Start start = picker::startOf(c.colour);
    EXPECT_EQ(start.hue, c.hue);
    EXPECT_EQ(start.white, c.white);
    EXPECT_EQ(start.dark, c.dark);
  }
}

}  // namespace
}  // namespace controlbar
}  // namespace view
}  // namespace quillora
