/*
 * Checks the bitmap against real GDI: its memory layout, clipping, refusals and tinting
 * arithmetic. Tests of the layout read bits() directly, so that an error in row cannot hide
 * itself, while the others go through pixel and fill, which rely on row. Each test creates its own
 * bitmaps, so none depends on another's order or leftovers.
 */
#include "platform_windows/gdi/CVkBitmap.h"

#include <gtest/gtest.h>

#include <cstring>

namespace platform_windows {
namespace {

// For 32-bit bitmaps and coordinates inside the picture only: row returns null for an outside y,
// and x is not checked.
uint32_t& pixel(const CVkBitmap& b, int x, int y) { return reinterpret_cast<uint32_t*>(b.row(y))[x]; }

void fill(const CVkBitmap& b, uint32_t value) {
  for (int y = 0; y < b.height(); ++y) {
    for (int x = 0; x < b.width(); ++x) pixel(b, x, y) = value;
  }
}

TEST(CVkBitmap, CreatesZeroedSectionsWithTheirStride) {
  CVkBitmap grey;
  ASSERT_EQ(grey.create(8, 10, 3), 1);
  EXPECT_EQ(grey.stride(), 12);
  EXPECT_EQ(grey.bitsPerPixel(), 8);
  // 36 is stride 12 times 3 rows, so the two padding bytes of each row are checked as well.
  for (int i = 0; i < 36; ++i) EXPECT_EQ(grey.bits()[i], 0);
  // The grey palette makes a pixel value its grey level: value 0 is black.
  RGBQUAD entries[256];
  // The colour table is read through the device context, so this also shows that the section is
  // selected into it.
  ASSERT_EQ(GetDIBColorTable(grey.dc(), 0, 256, entries), 256u);
  EXPECT_EQ(entries[0].rgbRed, 0);
  EXPECT_EQ(entries[200].rgbGreen, 200);

  CVkBitmap colour;
  ASSERT_EQ(colour.create(32, 4, 2), 1);
  EXPECT_EQ(colour.stride(), 16);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(colour.bits()[i], 0);

  // The bitmap still holds the 4 x 2 picture here; a refused size must drop that too, not keep the
  // old pixels.
  EXPECT_EQ(colour.create(32, 0, 10), 0);
  EXPECT_EQ(colour.bits(), nullptr);
  EXPECT_EQ(colour.dc(), nullptr);
  EXPECT_EQ(colour.width(), 0);
  EXPECT_EQ(colour.create(32, 5, -1), 0);
  EXPECT_EQ(colour.release(), 1);
  EXPECT_EQ(colour.release(), 1);
}

TEST(CVkBitmap, RowsAreBottomUpUnderGdiDrawing) {
  CVkBitmap b;
  ASSERT_EQ(b.create(32, 4, 3), 1);
  RECT top = {0, 0, 4, 1};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(b.dc(), &top, red);
  DeleteObject(red);
  // GDI may batch its drawing, so it is flushed before the pixels are read from memory.
  GdiFlush();
  // The picture's top row is the last row in memory.
  const uint32_t* lastMemoryRow = reinterpret_cast<const uint32_t*>(b.bits() + 2 * b.stride());
  // RGB() puts red in the lowest byte, but a 32-bit DIB pixel read as an integer has it at bits 16
  // to 23. The mask leaves out the top byte, which carries no colour.
  EXPECT_EQ(lastMemoryRow[0] & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(pixel(b, 3, 0) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(pixel(b, 0, 1), 0u);
}

TEST(CVkBitmap, ClearRectClipsToThePicture) {
  struct Case {
    const char* what;
    RECT rect;
    int cleared;
  };
  // The counts are the clipped areas: the negative corner leaves x 0 to 2 by y 0 to 2, 9 pixels,
  // and the far edges leave x 8 to 9 by y 6 to 7, 4 pixels.
  const Case cases[] = {
      {"negative corner", {-5, -5, 3, 3}, 9},
      {"inverted", {4, 0, 2, 5}, 0},
      {"past the far edges", {8, 6, 99, 99}, 4},
      {"wholly outside", {20, 0, 30, 5}, 0},
  };
  for (const Case& c : cases) {
    CVkBitmap b;
    ASSERT_EQ(b.create(32, 10, 8), 1);
    fill(b, 0xFFFFFFFF);
    b.clearRect(c.rect.left, c.rect.top, c.rect.right, c.rect.bottom);
    int cleared = 0;
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 10; ++x) {
        const bool inside = x >= c.rect.left && x < c.rect.right && y >= c.rect.top && y < c.rect.bottom;
        if (pixel(b, x, y) == 0) ++cleared;
        EXPECT_EQ(pixel(b, x, y) == 0, inside) << c.what << " at " << x << "," << y;
      }
    }
    EXPECT_EQ(cleared, c.cleared) << c.what;
  }
  CVkBitmap grey;
  ASSERT_EQ(grey.create(8, 5, 2), 1);
  // Five grey pixels are padded to a stride of 8, so two rows take 16 bytes.
  std::memset(grey.bits(), 7, 16);
  grey.clearRect(1, 1, 3, 2);
  EXPECT_EQ(grey.row(1)[0], 7);
  EXPECT_EQ(grey.row(1)[1], 0);
  EXPECT_EQ(grey.row(1)[2], 0);
  EXPECT_EQ(grey.row(1)[3], 7);
  EXPECT_EQ(grey.row(0)[1], 7);
}

TEST(CVkBitmap, TintedCopyFollowsThePaperRules) {
  struct Case {
    const char* what;
    uint32_t source;
    uint32_t paper;
    int invert;
    int plainInvert;
    uint32_t expected;
  };
  // Mid grey has coverage 127 and black ink. By hue the ink turns to 255, so 127 * 255 / 255 =
  // 0x7F over black paper; kept, it stays 0. Pure red has coverage 255, which leaves the grey
  // paper no share.
  const Case cases[] = {
      {"white paper keeps everything, top byte too", 0x12345678, 0xFFFFFF, 0, 0, 0x12345678},
      {"white ink becomes the paper (keep)", 0xFFFFFFFF, 0x203040, 0, 0, 0x203040},
      {"white ink becomes the paper (hue)", 0x00FFFFFF, 0x203040, 1, 0, 0x203040},
      {"white ink becomes the paper (invert)", 0x00FFFFFF, 0x203040, 1, 1, 0x203040},
      {"black stays black (keep)", 0xFF000000, 0x000000, 0, 0, 0x000000},
      {"black turns white (hue)", 0xFF000000, 0x000000, 1, 0, 0xFFFFFF},
      {"black turns white (invert)", 0xFF000000, 0x000000, 1, 1, 0xFFFFFF},
      {"mid grey over black paper (hue)", 0x808080, 0x000000, 1, 0, 0x7F7F7F},
      {"mid grey over black paper (keep)", 0x808080, 0x000000, 0, 0, 0x000000},
      {"pure red ink over grey paper (keep)", 0xFF0000, 0x808080, 0, 0, 0xFF0000},
  };
  for (const Case& c : cases) {
    CVkBitmap source;
    CVkBitmap target;
    ASSERT_EQ(source.create(32, 2, 2), 1);
    ASSERT_EQ(target.create(32, 2, 2), 1);
    fill(source, c.source);
    EXPECT_EQ(target.drawTinted(2, source, 2, c.paper, c.invert, c.plainInvert), 1) << c.what;
    EXPECT_EQ(pixel(target, 1, 1), c.expected) << c.what;
  }
}

TEST(CVkBitmap, TintedCopyNeedsTwo32BitPicturesAndDrawsTheCommonPart) {
  CVkBitmap source;
  CVkBitmap wide;
  CVkBitmap grey;
  ASSERT_EQ(source.create(32, 3, 2), 1);
  ASSERT_EQ(wide.create(32, 5, 4), 1);
  ASSERT_EQ(grey.create(8, 5, 4), 1);
  fill(source, 0xFF000000);
  fill(wide, 0x11111111);
  EXPECT_EQ(grey.drawTinted(3, source, 2, 0xFFFFFF, 0, 0), 0);
  EXPECT_EQ(wide.drawTinted(3, grey, 2, 0xFFFFFF, 0, 0), 0);
  CVkBitmap empty;
  EXPECT_EQ(wide.drawTinted(3, empty, 2, 0xFFFFFF, 0, 0), 0);
  // The request for 100 x 100 is cut to the source's 3 x 2: (2, 1) is the last pixel copied, and
  // its neighbours to the right and below keep the old fill.
  EXPECT_EQ(wide.drawTinted(100, source, 100, 0xFFFFFF, 0, 0), 1);
  EXPECT_EQ(pixel(wide, 2, 1), 0xFF000000u);
  EXPECT_EQ(pixel(wide, 3, 1), 0x11111111u);
  EXPECT_EQ(pixel(wide, 2, 2), 0x11111111u);
}

}  // namespace
}  // namespace platform_windows
