#include "main/advice/PopupGeometry.h"

#include <gtest/gtest.h>

namespace main {
namespace {

const AdviceLayout kFullHd = makeAdviceLayout({0, 0, 1920, 1080}, 0.9375f, nullptr);

TEST(PopupGeometryTest, NoticeSizes) {
  struct Case {
    const char* what;
    int32_t widest, lines, kind;
    int32_t width, height;
  };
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
  ASSERT_EQ(size.buttonRow, 47);
  struct Case {
    int32_t alpha;
    bool fadingIn;
    int32_t bottom;
  };
  const Case kCases[] = {{32, true, 95},  {160, true, 95},        {170, true, 95},
                         {192, true, 95 + 47 * 66 / 255},        {224, true, 95 + 47 * 162 / 255},
                         {255, true, 142}, {100, false, 142}};
  for (const Case& c : kCases) EXPECT_EQ(confirmPaintedBottom(size, c.alpha, c.fadingIn), c.bottom) << c.alpha;
}

TEST(PopupGeometryTest, DialogPixelsOverTheDimmedOverlay) {
  struct Case {
    uint32_t dialog;
    int32_t alpha;
    uint32_t composed;
  };
  const Case kCases[] = {
      {kUnpaintedPixel, 128, kOverlayPixel},
      {0x00FFC080, 128, 0x807F6040},
      {0x00FFC080, 255, 0xFFFFC080},
      {0x00FFC080, 32, 0x801F1810},
  };
  for (const Case& c : kCases) EXPECT_EQ(composeConfirmPixel(c.dialog, c.alpha), c.composed) << c.alpha;
}

TEST(PopupGeometryTest, SplashCoverOverItsPicture) {
  struct Case {
    const char* what;
    uint32_t cover, base, shown;
  };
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
