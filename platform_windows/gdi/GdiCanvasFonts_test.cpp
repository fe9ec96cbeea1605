// Canvas text through real GDI fonts under Wine. Glyph shapes differ between machines,
// so the checks are on extents and on where the ink lands, not on glyph pixels.
#include "platform_windows/gdi/GdiCanvasFonts.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "platform/canvas/Canvas.h"
#include "platform/bitmap/BitmapTestSupport.h"

namespace platform_windows {
namespace {

using quillora::Canvas;
using quillora::IRect;
using quillora::TextExtent;
using quillora::bitmap::wBitmap32;
using quillora::bitmap::testsupport::filledBitmap32;
using quillora::bitmap::testsupport::pixel;

constexpr uint32_t kWhite = 0xFFFFFFFFu;

class GdiCanvasText : public ::testing::Test {
 protected:
  GdiCanvasText() : target(filledBitmap32(200, 160, kWhite)), canvas(target.get(), &fonts) {}

  TextExtent extent(const wchar_t* text) {
    TextExtent size{0, 0};
    EXPECT_TRUE(canvas.getTextExtent(text, &size)) << "no extent for " << testing::PrintToString(text);
    return size;
  }

  // The box of every pixel that is no longer white; empty when none.
  IRect ink() const {
    IRect box;
    for (int y = 0; y < target->height(); ++y) {
      for (int x = 0; x < target->width(); ++x) {
        if (pixel(*target, x, y) != kWhite) box.uniteBounds(x, y, x + 1, y + 1);
      }
    }
    return box;
  }

  static bool inside(const IRect& inner, const IRect& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
  }

  void reset() {
    target->FillRect(0, 0, target->width(), target->height(), kWhite);
    canvas.clearDirty();
  }

  GdiCanvasFonts fonts;
  quillora::Ptr<wBitmap32> target;
  Canvas canvas;
};

TEST_F(GdiCanvasText, ExtentsFollowTheFont) {
  canvas.setFont(20, FW_NORMAL);
  const TextExtent hello = extent(L"Hello");
  EXPECT_GT(hello.cx, 20);
  EXPECT_EQ(hello.cy, 20);  // a positive height is the cell height
  EXPECT_EQ(extent(L"HelloHello").cx, 2 * hello.cx);
  EXPECT_EQ(extent(L"").cx, 0);

  canvas.setFont(40, FW_NORMAL);
  EXPECT_GT(extent(L"Hello").cx, hello.cx);
  canvas.setFont(20, FW_BOLD);
  EXPECT_GE(extent(L"Hello").cx, hello.cx);

  // A measuring canvas needs no target.
  Canvas measuring(nullptr, &fonts);
  measuring.setFont(20, FW_NORMAL);
  TextExtent size{0, 0};
  ASSERT_TRUE(measuring.getTextExtent(L"Hello", &size));
  EXPECT_EQ(size.cx, hello.cx);
  EXPECT_EQ(size.cy, hello.cy);
}

TEST_F(GdiCanvasText, InkLiesInTheCellAboveTheBaselinePoint) {
  struct Case {
    const char* what;
    BOOL rtl;
  };
  const Case kCases[] = {{"left to right", 0}, {"right to left", 1}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    reset();
    canvas.setFont(24, FW_NORMAL);
    canvas.setOrigin(10, 20);
    const TextExtent size = extent(L"Quill 42");
    canvas.drawText(L"Quill 42", 15.6f, 60.2f, 0xFF000000u, c.rtl);
    // The cell's top-left corner: (trunc(10 + 15.6), trunc(20 + 60.2 - 24)).
    const IRect cell(25, 56, 25 + size.cx, 56 + size.cy);
    EXPECT_EQ(canvas.dirty(), cell);
    const IRect painted = ink();
    ASSERT_FALSE(painted.isEmpty());
    EXPECT_TRUE(inside(painted, cell));
    // The ink spans most of the cell's width.
    EXPECT_GT(painted.right - painted.left, size.cx / 2);
    // Full coverage composites the colour itself.
    bool black = false;
    for (int y = cell.top; y < cell.bottom; ++y) {
      for (int x = cell.left; x < cell.right; ++x) black |= pixel(*target, x, y) == 0xFF000000u;
    }
    EXPECT_TRUE(black);
  }
}

TEST_F(GdiCanvasText, ColourAlphaLimitsTheInk) {
  canvas.setFont(24, FW_BOLD);
  canvas.drawText(L"Alpha", 10, 40, 0x80000000u, 0);
  ASSERT_FALSE(ink().isEmpty());
  for (int y = 0; y < target->height(); ++y) {
    for (int x = 0; x < target->width(); ++x) {
      ASSERT_GE(pixel(*target, x, y) & 0xFF, 0x7Fu) << x << "," << y;
    }
  }
}

TEST_F(GdiCanvasText, TextAcrossTheTargetEdgeIsClipped) {
  canvas.setFont(30, FW_NORMAL);
  const TextExtent size = extent(L"Edge");
  canvas.drawText(L"Edge", -10, 175, 0xFF000000u, 0);
  // The cell from (-10, 145) reaches below the target and left of it; only the part
  // inside is drawn, but the dirty box is the whole cell.
  EXPECT_EQ(canvas.dirty(), IRect(-10, 145, -10 + size.cx, 145 + size.cy));
  const IRect painted = ink();
  ASSERT_FALSE(painted.isEmpty());
  EXPECT_EQ(painted.left, 0);
  EXPECT_GE(painted.top, 145);
}

TEST_F(GdiCanvasText, TurnedTextLiesInItsTurnedBox) {
  struct Case {
    const char* what;
    int escapement;
    BOOL rtl;
  };
  const Case kCases[] = {
      {"not turned", 0, 0},
      {"upwards", 900, 0},
      {"rising at 45 degrees", 450, 0},
      {"upwards, right to left", 900, 1},
      {"not turned, right to left", 0, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    reset();
    canvas.setRotatedFont(20, c.escapement);
    const TextExtent size = extent(L"Turned");
    canvas.drawText2(L"Turned", 100, 100, 0xFF000000u, c.rtl);
    const IRect box = canvas.dirty();
    const IRect painted = ink();
    ASSERT_FALSE(painted.isEmpty());
    EXPECT_TRUE(inside(painted, box));
    const int inkWidth = painted.right - painted.left;
    const int inkHeight = painted.bottom - painted.top;
    // The cell's top-left corner is (100, 80).
    switch (c.escapement) {
      case 0:
        EXPECT_EQ(box,
                  c.rtl ? IRect(100 - size.cx, 80, 100, 80 + size.cy) : IRect(100, 80, 100 + size.cx, 80 + size.cy));
        EXPECT_GT(inkWidth, inkHeight);
        break;
      case 900:
        // fontHeight wide; above the corner's row, or below it when the text ends there.
        EXPECT_EQ(box,
                  c.rtl ? IRect(100, 80, 100 + size.cy, 80 + size.cx) : IRect(100, 80 - size.cx, 100 + size.cy, 80));
        EXPECT_GT(inkHeight, inkWidth);
        break;
      default:
        EXPECT_EQ(box.left, 100);
        EXPECT_LT(box.top, 80);
        // The ink rises to the right: its top right and bottom left are ink-free
        // corners of a box about as wide as high.
        EXPECT_GT(inkHeight * 2, inkWidth);
        EXPECT_GT(inkWidth * 2, inkHeight);
        EXPECT_EQ(pixel(*target, painted.left, painted.top), kWhite);
        break;
    }
  }
}

TEST_F(GdiCanvasText, WithoutAFontNothingIsDrawn) {
  canvas.drawText(L"none", 10, 40, 0xFF000000u, 0);
  TextExtent size{5, 5};
  EXPECT_FALSE(canvas.getTextExtent(L"none", &size));
  EXPECT_EQ(size.cx, 0);
  EXPECT_TRUE(ink().isEmpty());
  EXPECT_TRUE(canvas.dirty().isEmpty());
}

}  // namespace
}  // namespace platform_windows
