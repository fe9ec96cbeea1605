/*
 * Draws a small layer of known pixels into display bitmaps and reads the result straight from
 * memory, where the rows run bottom-up, and once through GDI, which counts from the top. The cases
 * cover a plain premultiplied copy, compositing over a colour and over a background, and targets
 * that must stay untouched.
 */
#include "platform_windows/gdi/VkBitmapTransfer.h"

#include <gtest/gtest.h>

namespace platform_windows {
namespace {

using quillora::Ptr;
using quillora::bitmap::wBitmap32;

// memoryRow 0 is the picture's bottom row; in a bitmap of 3 rows the top one is 2. The stride is
// in bytes, so it is applied before the cast.
uint32_t memoryPixel(const CVkBitmap& b, int x, int memoryRow) {
  return reinterpret_cast<const uint32_t*>(b.bits() + memoryRow * b.stride())[x];
}

// The top row holds a half-transparent, a clear and an opaque pixel. The clear one keeps a colour,
// which must not show up in any result.
Ptr<wBitmap32> twoRowLayer() {
  Ptr<wBitmap32> layer = wBitmap32::create(3, 2);
  const uint32_t pixels[] = {0x80FF0000u, 0x00ABCDEFu, 0xFF123456u, 0xFF0000FFu, 0x40808080u, 0xFF00FF00u};
  layer->copyPixels(2, 3, pixels, 3);
  return layer;
}

TEST(VkBitmapTransfer, RowsLandBottomUpInADibSection) {
  Ptr<wBitmap32> layer = twoRowLayer();
  CVkBitmap display;
  ASSERT_EQ(display.create(32, 4, 3), 1);
  EXPECT_EQ(drawToVkBitmap(*layer, 0, 0, 3, 2, display, 1, 0, 0), 0);
  // The layer's top row is the picture's top row, the last row in memory.
  EXPECT_EQ(memoryPixel(display, 1, 2), 0x80800000u);
  // Premultiplying by alpha 0 removes the colour 0xABCDEF.
  EXPECT_EQ(memoryPixel(display, 2, 2), 0u);
  EXPECT_EQ(memoryPixel(display, 3, 2), 0xFF123456u);
  EXPECT_EQ(memoryPixel(display, 1, 1), 0xFF0000FFu);
  // 128 * 64 / 255 is about 32, hence 0x20 in each channel.
  EXPECT_EQ(memoryPixel(display, 2, 1), 0x40202020u);
  EXPECT_EQ(memoryPixel(display, 0, 2), 0u);
  EXPECT_EQ(memoryPixel(display, 1, 0), 0u) << "the picture's bottom row stays";
  // GDI reads the same picture: its top row holds the layer's top row.
  GdiFlush();
  EXPECT_EQ(GetPixel(display.dc(), 3, 0), RGB(0x12, 0x34, 0x56));
  EXPECT_EQ(GetPixel(display.dc(), 3, 1), RGB(0x00, 0xFF, 0x00));
  EXPECT_EQ(GetPixel(display.dc(), 3, 2), RGB(0, 0, 0));
}

TEST(VkBitmapTransfer, CompositesOverAColourOrABackground) {
  Ptr<wBitmap32> layer = twoRowLayer();
  CVkBitmap display;
  ASSERT_EQ(display.create(32, 3, 2), 1);
  // Only the layer's top row is drawn, to row 1 from the top, which is memory row 0 of 2.
  EXPECT_EQ(drawToVkBitmapOver(*layer, 0, 0, 3, 1, display, 0, 1, 0xFF0000FFu), 1);
  // Red is 255 * 128 / 255 = 128 (0x80), and blue keeps 255 * 127 / 255 = 127 (0x7F).
  EXPECT_EQ(memoryPixel(display, 0, 0), 0xFF80007Fu);
  EXPECT_EQ(memoryPixel(display, 1, 0), 0xFF0000FFu);
  EXPECT_EQ(memoryPixel(display, 2, 0), 0xFF123456u);

  Ptr<wBitmap32> background = wBitmap32::create(3, 2);
  // The fill colour has alpha 0, yet the results below are opaque.
  background->FillRect(0, 0, 3, 2, 0x00FFFFFFu);
  EXPECT_EQ(drawToVkBitmapWithBackground(*layer, 0, 1, 3, 2, display, 0, 0, background.get()), 1);
  EXPECT_EQ(memoryPixel(display, 0, 1), 0xFF0000FFu);
  EXPECT_EQ(memoryPixel(display, 1, 1), 0xFFDFDFDFu);  // (255 * 191 + 128 * 64) / 255 = 223
  EXPECT_EQ(memoryPixel(display, 2, 1), 0xFF00FF00u);
}

TEST(VkBitmapTransfer, LeavesGreyAndEmptyBitmapsAlone) {
  Ptr<wBitmap32> layer = twoRowLayer();
  CVkBitmap grey;
  ASSERT_EQ(grey.create(8, 4, 2), 1);
  EXPECT_EQ(drawToVkBitmapOver(*layer, 0, 0, 3, 2, grey, 0, 0, 0xFFFFFFFFu), 0);
  // This transfer returns 0 even when it draws, so the bytes checked next are the real proof.
  EXPECT_EQ(drawToVkBitmap(*layer, 0, 0, 3, 2, grey, 0, 0, 0), 0);
  for (int i = 0; i < grey.stride() * 2; ++i) EXPECT_EQ(grey.bits()[i], 0) << i;
  CVkBitmap empty;
  EXPECT_EQ(drawToVkBitmapOver(*layer, 0, 0, 3, 2, empty, 0, 0, 0xFFFFFFFFu), 0);
  // The layer serves as its own background, so the size fits and the 0 comes from the empty
  // target.
  EXPECT_EQ(drawToVkBitmapWithBackground(*layer, 0, 0, 3, 2, empty, 0, 0, layer.get()), 0);
}

}  // namespace
}  // namespace platform_windows
