/*
 * Checks the popup sizes and pixel rules against fixed numbers, all sizes on one full-HD layout.
 * The expected values were worked out for that layout, so a change to makeAdviceLayout() can break
 * them without any change to the geometry.
 */
#include "main/advice/PopupGeometry.h"

#include <gtest/gtest.h>

namespace main {
namespace {

// The expected sizes fit a font height of 15, a line gap of 3, a spacing of 8 and a margin of 10.
const AdviceLayout kFullHd = makeAdviceLayout({0, 0, 1920, 1080}, 0.9375f, nullptr);

TEST(PopupGeometryTest, NoticeSizes) {
  struct Case {
    const char* what;
    int32_t widest, lines, kind;
    int32_t width, height;
  };
  // One line: 100 + 8 + 20 + 15 = 143 wide and 16 + 18 - 3 = 31 high. Kind 3: 16 + 18 + 18 = 52
  // high.
  const Case kCases[] = {
      {"one line", 100, 1, 1, 143, 31},
      {"two lines", 100, 2, 2, 143, 49},
      {"empty text", 0, 1, 1, 43, 31},
      {"kind 3 adds a button row", 100, 1, 3, 143, 52},
  };
  for (const Case& c : kCases) {
    const PopupSize size = noticeSize(kFullHd, c.widest, c.lines, c.kind);
    EXPECT_EQ(size.width, c.width) << c.what;
    EXPECT_EQ(size.height, c.height) << c.what;
  }
}

TEST(PopupGeometryTest, ConfirmDialogSizes) {
  struct Case {
    const char* what;
    int32_t widest, lines;
    int32_t width, height;
  };
  // The least inner width is 20 + 12 * 15 = 200, and the frame adds 42. The least text height is
  // 30, so one line of 15 is raised to it, while two lines need 33 and add 3 to the height.
  const Case kCases[] = {
      {"short line: the least width and text height", 40, 1, 242, 142},
      {"two lines keep the least text height", 40, 2, 242, 145},
      {"a wide line widens the dialog", 400, 1, 492, 142},
      {"three lines", 40, 3, 242, 163},
  };
  for (const Case& c : kCases) {
    const ConfirmSize size = confirmSize(kFullHd, c.widest, c.lines);
    EXPECT_EQ(size.width, c.width) << c.what;
    EXPECT_EQ(size.height, c.height) << c.what;
  }
}

TEST(PopupGeometryTest, TheButtonRowGrowsInAsTheBoxFadesIn) {
  const ConfirmSize size = confirmSize(kFullHd, 40, 1);
  // The table below builds on this 47: the rows above the buttons end at 142 - 47 = 95.
  ASSERT_EQ(size.buttonRow, 47);
  struct Case {
    int32_t alpha;
    bool fadingIn;
    int32_t bottom;
  };
  // At 160 the growth would be negative and is held at 0, and at 170 it is exactly 0. While fading
  // out the whole box is painted, whatever the alpha.
  const Case kCases[] = {{32, true, 95},  {160, true, 95},        {170, true, 95},
                         {192, true, 95 + 47 * 66 / 255},        {224, true, 95 + 47 * 162 / 255},
                         {255, true, 142}, {100, false, 142}};
  for (const Case& c : kCases) EXPECT_EQ(confirmPaintedBottom(size, c.alpha, c.fadingIn), c.bottom) << c.alpha;
}

TEST(PopupGeometryTest, TheVeilIsTheScreenDarkenedByHalfAndOpaque) {
  struct Case {
    uint32_t screen;
    uint32_t veil;
  };
  const Case kCases[] = {
      {0x00FFFFFF, 0xFF7F7F7F},  // GDI leaves alpha 0 in what it captures
      {0xFFFFFFFF, 0xFF7F7F7F},
      {0x00000000, 0xFF000000},
      {0x0080C041, 0xFF406020},  // each channel alone: no bit runs into the next
  };
  for (const Case& c : kCases) EXPECT_EQ(veilPixel(c.screen), c.veil) << std::hex << c.screen;
}

TEST(PopupGeometryTest, DialogPixelsOverTheVeilAreOpaque) {
  struct Case {
    uint32_t dialog;
    uint32_t veil;
    int32_t alpha;
    uint32_t composed;
  };
  // An unpainted pixel shows the veil at any alpha, even 255. In the last case red is (255 * 32 +
  // 64 * 223 + 127) / 255 = 88, which is 0x58.
  const Case kCases[] = {
      {kUnpaintedPixel, 0xFF406020, 128, 0xFF406020},
      {kUnpaintedPixel, 0xFF406020, 255, 0xFF406020},
      {0x00FFC080, 0xFF000000, 255, 0xFFFFC080},
      {0x00FFC080, 0xFF000000, 0, 0xFF000000},
      {0x00FFC080, 0xFF7F7F7F, 128, 0xFFBFA080},
      {0x00FFC080, 0xFF406020, 32, 0xFF586C2C},
  };
  for (const Case& c : kCases) EXPECT_EQ(composeConfirmPixel(c.dialog, c.veil, c.alpha), c.composed) << c.alpha;
}

TEST(PopupGeometryTest, SplashCoverOverItsPicture) {
  struct Case {
    const char* what;
    uint32_t cover, base, shown;
  };
  // In the last case alpha 0x80 scales red from 0xFF to 0x80, as a layered window expects.
  const Case kCases[] = {
      {"erased cover shows the picture", 0x00000000, 0xFF204060, 0xFF204060},
      {"opaque cover hides it", 0xFF0000FF, 0xFF204060, 0xFF0000FF},
      {"half cover mixes", 0x80FF0000, 0xFF000000, 0xFF800000},
      {"transparent picture stays premultiplied", 0x00000000, 0x80FF0000, 0x80800000},
  };
  for (const Case& c : kCases) EXPECT_EQ(composeSplashPixel(c.cover, c.base), c.shown) << c.what;
}

}  // namespace
}  // namespace main
