/*
 * Checks filling, cursor drawing, compositing, copying and display transfers of a 32-bit bitmap
 * against exact pixel values. The smaller tests fill a tiny bitmap with one value, run an
 * operation and compare single pixels or a picture of letters, while larger composites are
 * compared with a reference computed another way. Boxes are half-open, so right and bottom lie one
 * past the last pixel. Transfers go into FakeDisplay, whose rows run bottom-up, and are read back
 * with y counted from the top. The closing tests feed extreme floats into the drawing calls and
 * pin the checksums of one fixed drawing, which drawing() builds for both checksum tests.
 */
#include "platform/bitmap/wBitmap32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/bitmap/BitmapTestSupport.h"
#include "platform/bitmap/SourceOver.h"

namespace quillora {
namespace bitmap {
namespace {

using testsupport::art;
using testsupport::pixel;
using testsupport::TraceRecorder;
using testsupport::UnallocatedBitmap32;
using Rows = std::vector<std::string>;

constexpr uint32_t kV = 0x80336699u;  // a value that is neither white nor 0
constexpr uint32_t kWhite = 0xFFFFFFFFu;

TEST(wBitmap32Create, RefusesSizesThatDoNotFit) {
  struct Case {
    const char* what;
    int width, height;
  };
  // Each product fails differently in 32 bits: 2^30 pixels need 2^32 bytes, which wrap to 0; 65537
  // squared wraps to 131073; 46341 squared is 2147488281, just past the signed maximum; and 2^29
  // pixels are countable but take 2^31 bytes. A check on the pixel count alone would let some of
  // them through.
  const Case kCases[] = {
      {"zero width", 0, 3},
      {"negative height", 3, -2},
      {"2^30 pixels", 1 << 15, 1 << 15},
      {"a product that wraps to a small 32-bit number", 65537, 65537},
      {"a product that wraps negative", 46341, 46341},
      {"bytes past 31 bits", 1 << 29, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(wBitmap32::create(c.width, c.height));
  }
  // The pitch counts pixels while byteSize counts bytes: 5 pixels a row, and 5 * 3 * 4 = 60 bytes.
  Ptr<wBitmap32> b = wBitmap32::create(5, 3);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->pitch(), 5);
  EXPECT_EQ(b->byteSize(), 60);
  EXPECT_EQ(b->bitsPerPixel(), 32);
}

TEST(wBitmap32FillRect, NegativeSizesExtendBackwardsAndClip) {
  struct Case {
    const char* what;
    int x, y, width, height;
    IRect filled;  // the pixels expected, [left, right) x [top, bottom)
  };
  // A negative size puts the given corner at the far end: x 10 with width -5 covers columns 5 to
  // 9, and column 10 stays clear. A negative start loses the part off the bitmap, so -3 with width
  // 5 leaves columns 0 and 1.
  const Case kCases[] = {
      {"negative sizes", 10, 10, -5, -5, {5, 5, 10, 10}},
      {"negative start", -3, -3, 5, 5, {0, 0, 2, 2}},
      {"past the far edge", 10, 0, 5, 2, {10, 0, 12, 2}},
      {"wholly outside", 20, 20, 3, 3, {0, 0, 0, 0}},
      {"zero width", 4, 4, 0, 3, {0, 0, 0, 0}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Ptr<wBitmap32> b = testsupport::filledBitmap32(12, 12, 0);
    // The result is 1 even where nothing is filled, as for the zero width or the rectangle wholly
    // outside, so it does not tell whether pixels changed.
    EXPECT_EQ(b->FillRect(c.x, c.y, c.width, c.height, kV), 1);
    for (int y = 0; y < 12; ++y) {
      for (int x = 0; x < 12; ++x) {
        const bool inside = x >= c.filled.left && x < c.filled.right && y >= c.filled.top && y < c.filled.bottom;
        ASSERT_EQ(pixel(*b, x, y), inside ? kV : 0u) << x << "," << y;
      }
    }
  }
}

TEST(wBitmap32FillCircle, FillsRowsAndSpansByRoundingUp) {
  Ptr<wBitmap32> b = testsupport::filledBitmap32(8, 8, 0);
  EXPECT_EQ(b->FillCircle(4.5f, 4.5f, 2.0f, kV, nullptr), 1);
  // Both ends of a span round up and the right end is excluded. Row 3 is 1.5 from the centre, so
  // its half-width is sqrt(4 - 2.25) = 1.32 and the span 3.18 to 5.82 becomes columns 4 and 5. Row
  // 4 has half-width 1.94, and 2.56 to 6.44 becomes columns 3 to 6.
  const Rows expected = {
      "........", "........", "........", "....##..", "...####.", "...####.", "....##..", "........",
  };
  EXPECT_EQ(art(*b, {{0, '.'}, {kV, '#'}}), expected);
}

TEST(wBitmap32FillCircle, ClipLimitsTheDiscAndReceivesItsBox) {
  Ptr<wBitmap32> b = testsupport::filledBitmap32(16, 16, 0);
  // The clip is both input and output. The disc alone covers columns 9 to 12 and rows 9 to 12; the
  // right limit 11 cuts it to columns 9 and 10, and the oversized bottom of 100 shrinks to the
  // disc's own 13.
  IRect clip(0, 0, 11, 100);
  EXPECT_EQ(b->FillCircle(10.5f, 10.5f, 2.0f, kV, &clip), 1);
  EXPECT_EQ(clip, IRect(9, 9, 11, 13));
  const Rows rows = art(*b, {{0, '.'}, {kV, '#'}});
  EXPECT_EQ(rows[8], "................");
  EXPECT_EQ(rows[9], "..........#.....");
  EXPECT_EQ(rows[10], ".........##.....");
  EXPECT_EQ(rows[11], ".........##.....");
  EXPECT_EQ(rows[12], "..........#.....");
  EXPECT_EQ(rows[13], "................");
}

TEST(wBitmap32DrawCursor, DrawsADiscInsideAOnePixelWhiteRim) {
  Ptr<wBitmap32> b = testsupport::filledBitmap32(16, 14, 0);
  IRect area(0, 0, 16, 14);
  EXPECT_EQ(b->DrawCursor(8.0f, 8.0f, 3.0f, kV, &area), 1);
  // The picture equals a disc of radius 2 inside a white one of radius 3, both with spans rounded
  // up. In row 7 the outer span is columns 6 to 10 and the inner one 7 to 9; in row 6 the inner
  // half-width is 0, so the whole row is rim.
  const Rows expected = {
      "................", "................", "................", "................", "................",
      "................", "......WWWWW.....", "......WvvvW.....", ".....WvvvvW.....", "......WvvvW.....",
      "......WWWWW.....", "................", "................", "................",
  };
  EXPECT_EQ(art(*b, {{0, '.'}, {kV, 'v'}, {kWhite, 'W'}}), expected);
  // The box starts at row 5 although nothing is drawn there: that row is exactly 3 from the
  // centre, so its span has no width. The box bounds the change and need not be tight.
  EXPECT_EQ(area, IRect(5, 5, 11, 11));
}

TEST(wBitmap32DrawCursor, AreaLimitsColumnsAndRows) {
  struct Case {
    const char* what;
    IRect area;
    IRect after;
    Rows rows;  // rows 6 to 10, columns 4 to 11
  };
  // Cutting the columns does not move the rim: with columns 7 and 8 only, the middle rows show no
  // white because their rim pixels lie outside the area. When no row is left, the area comes back
  // inverted, with left 17 beyond right -1 and top 12 below bottom 11, while the call still
  // returns 1. Callers must test for that before using it as a rectangle.
  const std::vector<Case> kCases = {
      {"columns 7 and 8", {7, 0, 9, 14}, {7, 5, 9, 11},
       {"...WW...", "...vv...", "...vv...", "...vv...", "...WW..."}},
      {"left below 1 means 0", {-4, 7, 16, 9}, {5, 7, 11, 9},
       {"........", "..WvvvW.", ".WvvvvW.", "........", "........"}},
      {"no rows", {0, 12, 16, 20}, {17, 12, -1, 11}, {"........", "........", "........", "........", "........"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Ptr<wBitmap32> b = testsupport::filledBitmap32(16, 14, 0);
    IRect area = c.area;
    EXPECT_EQ(b->DrawCursor(8.0f, 8.0f, 3.0f, kV, &area), 1);
    EXPECT_EQ(area, c.after);
    const Rows all = art(*b, {{0, '.'}, {kV, 'v'}, {kWhite, 'W'}});
    for (int i = 0; i < 5; ++i) EXPECT_EQ(all[6 + i].substr(4, 8), c.rows[i]) << "row " << 6 + i;
  }
}

TEST(wBitmap32SourceOver, FollowsTheIntegerRule) {
  struct Case {
    const char* what;
    uint32_t source, destination, expected;
  };
  // Colours are stored unmultiplied, so the result is divided by its own alpha. For half red on
  // half blue the alpha is 128 + 128 * 127 / 255 = 191.75, held as 192; red is 255 * 128 / 192 =
  // 170 (AA) and blue the remaining 85 (55). The faint white keeps its full colour bytes for the
  // same reason.
  const Case kCases[] = {
      {"alpha 0 on alpha 0 clears", 0x00FF0000u, 0x00123456u, 0},
      {"alpha 0 on colour keeps it", 0x00FF0000u, 0x80123456u, 0x80123456u},
      {"opaque replaces", 0xFF102030u, 0x80123456u, 0xFF102030u},
      {"half black on white", 0x80000000u, 0xFFFFFFFFu, 0xFF7F7F7Fu},
      {"half red on half blue", 0x80FF0000u, 0x800000FFu, 0xC0AA0055u},
      {"faint on nothing", 0x01FFFFFFu, 0x00000000u, 0x01FFFFFFu},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(sourceOver(c.source, c.destination), c.expected);
    Ptr<wBitmap32> b = testsupport::filledBitmap32(3, 2, c.destination);
    // The same pair goes through the bitmap as a 1 x 1 rectangle, and the neighbours to the left
    // and below must keep the destination's value.
    EXPECT_EQ(b->blendRect(c.source, 1, 0, 1, 1), 1);
    EXPECT_EQ(pixel(*b, 1, 0), c.expected);
    EXPECT_EQ(pixel(*b, 0, 0), c.destination);
    EXPECT_EQ(pixel(*b, 1, 1), c.destination);
  }
}

TEST(wBitmap32SourceOver, DivisionShortcutMatchesTheFormulaForEveryAlphaPair) {
  // One 256 x 256 layer of every source alpha over one of every destination alpha.
  Ptr<wBitmap32> source = wBitmap32::create(256, 256);
  Ptr<wBitmap32> destination = wBitmap32::create(256, 256);
  for (uint32_t y = 0; y < 256; ++y) {
    for (uint32_t x = 0; x < 256; ++x) {
      // The column is the source alpha and the row the destination alpha, so pixel (x, y) stands
      // for one pair and a failure message names it directly. The colour bytes vary as well, so
      // that mixed-up channels show.
      source->row(y)[x] = (x << 24) | ((255 - x) << 16) | (y << 8) | ((x * 7 + y) & 0xFF);
      destination->row(y)[x] = (y << 24) | (x << 16) | ((255 - y) << 8) | ((x * 13 + y * 5) & 0xFF);
    }
  }
  // The reference must be complete before drawOver runs, because drawOver writes its result over
  // the destination that the rule reads.
  Ptr<wBitmap32> expected = wBitmap32::create(256, 256);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      expected->row(y)[x] = testsupport::sourceOverByTheRule(source->row(y)[x], destination->row(y)[x]);
    }
  }
  // In column strips 1 to 23 wide: the row loops' registers start at every alignment and
  // leave tails of every length (PixelRows_test takes each form of them through every pair).
  for (int x = 0, width = 1; x < 256; x += width, width = width % 23 + 1) {
    // The strips start at columns 0, 1, 3, 6 and so on up to 253, where a width of 23 is asked for
    // and clipping leaves 3. They must not overlap, since a pixel composited twice would no longer
    // match the rule.
    ASSERT_EQ(wBitmap32::drawOver(source.get(), destination.get(), x, 0, width, 256, x, 0), 1);
  }
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) ASSERT_EQ(destination->row(y)[x], expected->row(y)[x]) << x << "," << y;
  }
}

TEST(wBitmap32DrawOver, ClipsLikeTheRowWalkers) {
  Ptr<wBitmap32> source = testsupport::filledBitmap32(4, 4, 0xFF0000FFu);
  source->FillRect(0, 0, 1, 4, 0x00000000u);  // a transparent first column
  source->FillRect(1, 0, 3, 1, 0xFFFF0000u);  // and a red first row
  Ptr<wBitmap32> destination = testsupport::filledBitmap32(6, 4, 0xFF00FF00u);
  // A negative source start moves the destination start (source column 0, transparent,
  // lands on column 3); a negative destination start moves the source start (source
  // rows 1 to 3 land on rows 0 to 2).
  EXPECT_EQ(wBitmap32::drawOver(source.get(), destination.get(), 1, -1, 10, 10, -2, 0), 1);
  // Source columns 0 to 2 land on columns 3 to 5, and the first of them is transparent, which
  // leaves green in column 3. The red source row is skipped by the negative destination start; an
  // R here would mean the source start had not moved with it.
  const Rows expected = {"GGGGBB", "GGGGBB", "GGGGBB", "GGGGGG"};
  EXPECT_EQ(art(*destination, {{0xFF00FF00u, 'G'}, {0xFF0000FFu, 'B'}, {0xFFFF0000u, 'R'}}), expected);
  // Column 6 is one past the destination's last, so nothing overlaps and the result is 0, unlike
  // FillRect, which returns 1 in that situation.
  EXPECT_EQ(wBitmap32::drawOver(source.get(), destination.get(), 6, 0, 2, 2, 0, 0), 0);
  Ptr<wBitmap32> unallocated(new UnallocatedBitmap32());
  EXPECT_EQ(wBitmap32::drawOver(unallocated.get(), destination.get(), 0, 0, 2, 2, 0, 0), 0);
  EXPECT_EQ(wBitmap32::drawOver(source.get(), nullptr, 0, 0, 2, 2, 0, 0), 0);
}

// Over opaque paper the opaque form gives drawOver's pixels, clear rows and cut regions
// included: a 20 x 22 layer of clear rows, ink rows and a translucent band.
TEST(wBitmap32DrawOver, TheFormForOpaquePaperGivesTheSamePixels) {
  Ptr<wBitmap32> layer = wBitmap32::create(20, 22);
  for (int y = 0; y < 22; ++y) {
    for (int x = 0; x < 20; ++x) {
      uint32_t p = 0x00123456u;                                        // clear, colour bits left
      // Row 16 also satisfies y % 5 == 1, but the band's assignment comes later and wins. Within
      // the band alpha rises by 12 a column, from 0 to 228.
      if (y % 5 == 1) p = x % 3 ? 0xFF1020E0u : 0x80401008u;             // ink and its edge
      if (y >= 16 && y < 19) p = (static_cast<uint32_t>(x * 12) << 24) | 0x00336699u;  // every alpha
      layer->row(y)[x] = p;
    }
  }
  struct Case {
    const char* what;
    int dstX, dstY, width, height, srcX, srcY;
  };
  // In the second case the destination row -2 moves the source start from row 4 to row 6. The
  // source then ends the region, so its rows 6 to 21 land on rows 0 to 15, and columns 1 to 12
  // land on 3 to 14.
  const Case kCases[] = {{"whole", 0, 0, 20, 22, 0, 0}, {"cut and moved", 3, -2, 12, 30, 1, 4}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Ptr<wBitmap32> plain = wBitmap32::create(20, 22), opaque = wBitmap32::create(20, 22);
    for (int y = 0; y < 22; ++y) {
      // Both destinations start equal and with alpha 255, which drawOverOpaque needs for its
      // pixels to match. The comparison below takes in the whole bitmap, so a write outside the
      // region shows too.
      for (int x = 0; x < 20; ++x) plain->row(y)[x] = opaque->row(y)[x] = 0xFF000000u | (x * 11u << 8) | (y * 9u);
    }
    EXPECT_EQ(wBitmap32::drawOver(layer.get(), plain.get(), c.dstX, c.dstY, c.width, c.height, c.srcX, c.srcY), 1);
    EXPECT_EQ(wBitmap32::drawOverOpaque(layer.get(), opaque.get(), c.dstX, c.dstY, c.width, c.height, c.srcX, c.srcY),
              1);
    for (int y = 0; y < 22; ++y) {
      for (int x = 0; x < 20; ++x) ASSERT_EQ(opaque->row(y)[x], plain->row(y)[x]) << x << "," << y;
    }
  }
}

TEST(wBitmap32DrawCircle, CompositesWithinTheBox) {
  Ptr<wBitmap32> b = testsupport::filledBitmap32(8, 8, kWhite);
  EXPECT_EQ(wBitmap32::DrawCircle(0x80000000u, b.get(), 4.5f, 4.5f, 2.0f, 0, 0, 5, 8), 1);
  // The box ends at column 5, so of the disc's columns 3 to 6 only 3 and 4 are painted. Half black
  // over white gives 255 * 127 / 255 = 127, the 7F marked g.
  const Rows expected = {
      "WWWWWWWW", "WWWWWWWW", "WWWWWWWW", "WWWWgWWW", "WWWggWWW", "WWWggWWW", "WWWWgWWW", "WWWWWWWW",
  };
  EXPECT_EQ(art(*b, {{kWhite, 'W'}, {0xFF7F7F7Fu, 'g'}}), expected);
}

TEST(wBitmap32CopyPixels, CopiesRowsDownOrFlipped) {
  const uint32_t source[] = {1, 2, 3, 9, 4, 5, 6, 9, 7, 8, 0x10000009u, 9};  // 3 rows, pitch 4
  Ptr<wBitmap32> b = testsupport::filledBitmap32(2, 2, 0xEEu);
  // The row count comes first, then the columns, and the last argument is the source's pitch in
  // pixels. The fourth value of each source row is filler that must not reach the bitmap.
  b->copyPixels(3, 5, source, 4);  // both cut to the bitmap
  EXPECT_EQ(pixel(*b, 0, 0), 1u);
  EXPECT_EQ(pixel(*b, 1, 0), 2u);
  EXPECT_EQ(pixel(*b, 0, 1), 4u);
  EXPECT_EQ(pixel(*b, 1, 1), 5u);

  Ptr<wBitmap32> flipped = testsupport::filledBitmap32(3, 3, 0xEEu);
  // Source row 0 goes to the last of the rows copied, not to the bitmap's last row: with three
  // rows it lands on row 2, and with two rows, below, on row 1. FALSE keeps the source's alpha,
  // here 10 in hex.
  flipped->copyPixelsFlipped(3, 4, 3, source, FALSE);
  EXPECT_EQ(pixel(*flipped, 0, 2), 1u);
  EXPECT_EQ(pixel(*flipped, 2, 0), 0x10000009u);
  // With TRUE these pixels of alpha 0 arrive with alpha 255, so 1 becomes 0xFF000001. The pixels
  // outside the two rows and two columns still hold the first copy.
  flipped->copyPixelsFlipped(2, 4, 2, source, TRUE);
  EXPECT_EQ(pixel(*flipped, 0, 1), 0xFF000001u);
  EXPECT_EQ(pixel(*flipped, 1, 0), 0xFF000005u);
  EXPECT_EQ(pixel(*flipped, 2, 0), 0x10000009u) << "outside the width copied";
  EXPECT_EQ(pixel(*flipped, 0, 2), 1u) << "outside the rows copied";
}

// A bottom-up 32-bit display picture in memory, as a DIB section holds it.
struct FakeDisplay {
  FakeDisplay(int width, int height, uint32_t fill) : pixels(static_cast<size_t>(width) * height, fill) {
    // The stride is given in bytes, hence width * 4, whereas the bitmap's own pitch counts pixels.
    target = {reinterpret_cast<uint8_t*>(pixels.data()), width, height, width * 4, 32, true};
  }
  // Pixel (x, y) with y counted from the picture's top.
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(target.height - 1 - y) * target.width + x]; }
  // The target's bits point into this vector. Resizing it after construction would leave them
  // dangling, and a copied FakeDisplay would still draw into the original's pixels.
  std::vector<uint32_t> pixels;
  DisplayTarget target;
};

TEST(wBitmap32Transfer, PremultipliesIntoBottomUpRows) {
  Ptr<wBitmap32> layer = wBitmap32::create(3, 2);
  const uint32_t top[] = {0x80FF0000u, 0x00ABCDEFu, 0xFF123456u};
  const uint32_t bottom[] = {0x40808080u, 0x01FFFFFFu, 0xC0102030u};
  layer->copyPixels(1, 3, top, 3);
  std::copy(bottom, bottom + 3, layer->row(1));
  FakeDisplay display(4, 3, 0xDEADBEEFu);
  // This transfer returns 0 although it drew, while the other two return 1 on success, so its
  // result cannot be used as a success flag.
  EXPECT_EQ(layer->drawToVkBitmap(0, 0, 3, 2, display.target, 1, 0, 0), 0);
  // The layer's top row is the picture's top row: the last row in memory.
  EXPECT_EQ(display.pixels[2 * 4 + 1], 0x80800000u);
  EXPECT_EQ(display.at(1, 0), 0x80800000u) << "alpha 128 halves red";
  EXPECT_EQ(display.at(2, 0), 0u) << "transparent gives 0";
  EXPECT_EQ(display.at(3, 0), 0xFF123456u) << "opaque copied";
  // Each colour byte is scaled by alpha / 255: 128 * 64 / 255 gives 32 (20 in hex). In the last
  // pixel below, alpha 192 turns 16, 32 and 48 into 12, 24 and 36, that is 0C, 18 and 24.
  EXPECT_EQ(display.at(1, 1), 0x40202020u);
  EXPECT_EQ(display.at(2, 1), 0x01010101u);
  EXPECT_EQ(display.at(3, 1), 0xC00C1824u);
  EXPECT_EQ(display.at(0, 0), 0xDEADBEEFu);
  EXPECT_EQ(display.at(1, 2), 0xDEADBEEFu);
}

TEST(wBitmap32Transfer, ClipsTheRegionAndThePlace) {
  struct Case {
    const char* what;
    int left, top, right, bottom, dstX, dstY;
    Rows picture;  // the 4 x 3 display afterwards; letters name the layer's pixels
  };
  // The layer's rows read abcd, efgh and ijkl. Cutting one side moves the other by the same
  // amount: left -2 shifts the place two columns right, and place (-1, -2) starts the region at
  // column 1 of row 2, which is j.
  const std::vector<Case> kCases = {
      {"inside", 1, 0, 3, 2, 0, 1, {"....", "bc..", "fg.."}},
      {"negative left moves the place", -2, 0, 2, 1, 0, 0, {"..ab", "....", "...."}},
      {"negative place moves the region", 0, 0, 4, 3, -1, -2, {"jkl.", "....", "...."}},
      {"cut to both", 2, 1, 9, 9, 2, 1, {"....", "..gh", "..kl"}},
      {"wholly off the target", 0, 0, 4, 3, 4, 0, {"....", "....", "...."}},
      {"empty region", 3, 0, 1, 3, 0, 0, {"....", "....", "...."}},
  };
  Ptr<wBitmap32> layer = wBitmap32::create(4, 3);
  for (int i = 0; i < 12; ++i) layer->row(i / 4)[i % 4] = 0xFF000000u | static_cast<uint32_t>('a' + i);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    FakeDisplay display(4, 3, 0);
    // The result is 1 also for the empty region and the place off the target; 0 is kept for a
    // target or background that cannot be used, as the tests below show.
    EXPECT_EQ(layer->drawToVkBitmapOver(c.left, c.top, c.right, c.bottom, display.target, c.dstX, c.dstY,
                                        0xFFFFFFFFu),
              1);
    Rows picture;
    for (int y = 0; y < 3; ++y) {
      std::string line;
      // The letter is the pixel's low byte, and a display pixel still at its initial 0 becomes a
      // dot.
      for (int x = 0; x < 4; ++x) line += display.at(x, y) ? static_cast<char>(display.at(x, y) & 0xFF) : '.';
      picture.push_back(line);
    }
    EXPECT_EQ(picture, c.picture);
  }
}

TEST(wBitmap32Transfer, OverAColourAndOverABackground) {
  Ptr<wBitmap32> layer = wBitmap32::create(3, 1);
  const uint32_t pixels[] = {0xFF102030u, 0x00ABCDEFu, 0x80FF0000u};
  layer->copyPixels(1, 3, pixels, 3);

  FakeDisplay over(3, 1, 0);
  EXPECT_EQ(layer->drawToVkBitmapOver(0, 0, 3, 1, over.target, 0, 0, 0xFF0000FFu), 1);
  EXPECT_EQ(over.at(0, 0), 0xFF102030u);
  EXPECT_EQ(over.at(1, 0), 0xFF0000FFu) << "transparent shows the colour";
  // h = 255 - 128 = 127: red 255 * 128 / 255, blue 255 * 127 / 255, alpha 255.
  EXPECT_EQ(over.at(2, 0), 0xFF80007Fu);
  FakeDisplay viaColour(3, 1, 0);
  EXPECT_EQ(layer->drawToVkBitmap(0, 0, 3, 1, viaColour.target, 0, 0, 0xFF0000FFu), 0);
  EXPECT_EQ(viaColour.pixels, over.pixels) << "a colour other than 0 composites over it";

  Ptr<wBitmap32> background = wBitmap32::create(3, 1);
  // The background's alpha is 0 on purpose: the transfer takes its colour as opaque, so 0x00224466
  // shows through as 0xFF224466.
  const uint32_t behind[] = {0x00FFFFFFu, 0x00224466u, 0x000000FFu};
  background->copyPixels(1, 3, behind, 3);
  FakeDisplay onBackground(3, 1, 0);
  EXPECT_EQ(layer->drawToVkBitmapWithBackground(0, 0, 3, 1, onBackground.target, 0, 0, background.get()), 1);
  EXPECT_EQ(onBackground.at(0, 0), 0xFF102030u);
  EXPECT_EQ(onBackground.at(1, 0), 0xFF224466u);
  EXPECT_EQ(onBackground.at(2, 0), 0xFF80007Fu);

  // A background narrower than the region refuses the whole transfer, and the two columns it could
  // have covered stay untouched as well.
  Ptr<wBitmap32> small = wBitmap32::create(2, 1);
  FakeDisplay untouched(3, 1, 7);
  EXPECT_EQ(layer->drawToVkBitmapWithBackground(0, 0, 3, 1, untouched.target, 0, 0, small.get()), 0);
  EXPECT_EQ(layer->drawToVkBitmapWithBackground(0, 0, 3, 1, untouched.target, 0, 0, nullptr), 0);
  EXPECT_EQ(untouched.pixels, std::vector<uint32_t>(3, 7u));
}

// A transfer over a background large enough to be written around the caches gives the
// pixels of the same transfer in strips too small for that. The target's rows are an odd
// number of pixels long, so that they start at every alignment.
TEST(wBitmap32Transfer, LargeTransferOverABackgroundMatchesOneInStrips) {
  constexpr int kWidth = 1100, kHeight = 960, kStrip = 96;
  Ptr<wBitmap32> layer = wBitmap32::create(kWidth, kHeight);
  Ptr<wBitmap32> background = wBitmap32::create(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const uint32_t hash = (static_cast<uint32_t>(x) * 2654435761u) ^ (static_cast<uint32_t>(y) * 40503u);
      // Alpha changes every 9 pixels and the pattern shifts by one step a row: row 0 starts with 9
      // clear pixels, then 9 opaque, 9 at 128 and 9 of arbitrary alpha. Runs of 9 do not line up
      // with groups of 4 or 8 pixels, so such groups also meet mixed alphas.
      const uint32_t alphas[] = {0, 255, 128, hash >> 24};
      layer->row(y)[x] = (alphas[(x / 9 + y) % 4] << 24) | (hash & 0xFFFFFFu);
      background->row(y)[x] = hash * 7u;
    }
  }
  // Drawing starts at column 1 of 1103, which leaves column 0 and the last two columns at 7. They
  // are compared too, so a write beyond a row's ends is noticed.
  FakeDisplay whole(kWidth + 3, kHeight, 7), strips(kWidth + 3, kHeight, 7);
  ASSERT_EQ(layer->drawToVkBitmapWithBackground(0, 0, kWidth, kHeight, whole.target, 1, 0, background.get()), 1);
  for (int top = 0; top < kHeight; top += kStrip) {
    layer->drawToVkBitmapWithBackground(0, top, kWidth, top + kStrip, strips.target, 1, top, background.get());
  }
  const auto difference = std::mismatch(whole.pixels.begin(), whole.pixels.end(), strips.pixels.begin());
  // The reported index follows memory, which is bottom-up: dividing it by 1103 gives the row
  // counted from the picture's bottom.
  EXPECT_EQ(difference.first, whole.pixels.end()) << "first differing pixel " << difference.first - whole.pixels.begin();
}

TEST(wBitmap32Transfer, DrawsNothingIntoAnUnfitTarget) {
  Ptr<wBitmap32> layer = testsupport::filledBitmap32(2, 2, 0xFF00FF00u);
  FakeDisplay display(2, 2, 7);
  DisplayTarget grey = display.target;
  grey.bitsPerPixel = 8;
  DisplayTarget noBits = display.target;
  noBits.bits = nullptr;
  DisplayTarget shortRows = display.target;
  // Two pixels need 8 bytes a row, so with a stride of 4 the rows would overlap.
  shortRows.stride = 4;
  for (const DisplayTarget& target : {grey, noBits, shortRows}) {
    EXPECT_EQ(layer->drawToVkBitmapOver(0, 0, 2, 2, target, 0, 0, 0xFFFFFFFFu), 0);
    EXPECT_EQ(layer->drawToVkBitmapWithBackground(0, 0, 2, 2, target, 0, 0, layer.get()), 0);
    EXPECT_EQ(layer->drawToVkBitmap(0, 0, 2, 2, target, 0, 0, 0), 0);
  }
  // Since drawToVkBitmap returns 0 on success too, only the unchanged pixels show that it refused
  // these targets.
  EXPECT_EQ(display.pixels, std::vector<uint32_t>(4, 7u));
}

TEST(wBitmap32, WithoutBufferDrawsNothingAndTraces) {
  TraceRecorder traces;
  Ptr<wBitmap32> b(new UnallocatedBitmap32());
  IRect clip(0, 0, 10, 10);
  EXPECT_EQ(b->FillRect(0, 0, 2, 2, kV), 0);
  EXPECT_EQ(b->FillCircle(1, 1, 1, kV, &clip), 0);
  EXPECT_EQ(b->DrawCursor(1, 1, 1, kV, &clip), 0);
  EXPECT_EQ(wBitmap32::DrawCircle(kV, b.get(), 1, 1, 1, 0, 0, 9, 9), 0);
  EXPECT_EQ(b->blendRect(kV, 0, 0, 2, 2), 0);
  FakeDisplay display(2, 2, 7);
  EXPECT_EQ(b->drawToVkBitmapOver(0, 0, 2, 2, display.target, 0, 0, kWhite), 0);
  EXPECT_EQ(b->drawToVkBitmapWithBackground(0, 0, 2, 2, display.target, 0, 0, b.get()), 0);
  const uint32_t source[] = {1, 2};
  b->copyPixels(1, 2, source, 2);
  b->copyPixelsFlipped(1, 2, 2, source, TRUE);
  EXPECT_EQ(clip, IRect(0, 0, 10, 10));
  // The whole list is compared, so it also requires FillRect, blendRect, the copies and the two
  // transfers above to return without a trace.
  EXPECT_EQ(traces.take(), (std::vector<std::string>{"E QX:Bitmap: FillCircle 32", "E QX:Bitmap: DrawCursor 32",
                                                     "E QX:Bitmap: DrawCircle 32"}));
}

// Coordinates and sizes from a corrupt record or a runaway pointer: every operation stays
// inside the buffer (the sanitizers watch) and reports boxes within the bitmap.
TEST(wBitmap32, AbsurdGeometryStaysInsideTheBitmap) {
  // The values 3e9 and 1e30 are finite but do not fit a 32-bit int, and converting such a float,
  // an infinity or a NaN to int is undefined in C++. Limits therefore have to be applied before
  // the conversion. Zero adds degenerate radii, margins and corners.
  const float kAbsurd[] = {std::nanf(""), INFINITY, -INFINITY, 1e30f, -1e30f, 3e9f, -3e9f, 0.0f};
  const float kBase[] = {5.5f, 6.5f, 3.0f, 14.0f, 9.0f, 2.5f, 1.5f, 2.0f};
  auto inside = [](const IRect& r) {
    // An empty box passes whatever its corners are, because callers have nothing to repaint for
    // it.
    return r.isEmpty() || (r.left >= 0 && r.top >= 0 && r.right <= 20 && r.bottom <= 16);
  };
  TraceRecorder quiet;
  for (float weird : kAbsurd) {
    for (int slot = 0; slot < 8; ++slot) {
      float a[8];
      std::copy(kBase, kBase + 8, a);
      a[slot] = weird;
      SCOPED_TRACE(::testing::Message() << "value " << weird << " in argument " << slot);
      Ptr<wBitmap32> b = testsupport::filledBitmap32(20, 16, kV);
      b->FillCircle(a[0], a[1], a[2], kWhite, nullptr);
      IRect clip(0, 0, 20, 16);
      b->FillCircle(a[0], a[1], a[2], kWhite, &clip);
      // The area is not checked afterwards, since DrawCursor may hand it back inverted when no row
      // is left; the call is here for its memory accesses.
      IRect area(0, 0, 20, 16);
      b->DrawCursor(a[0], a[1], a[2], kWhite, &area);
      wBitmap32::DrawCircle(0x80000000u, b.get(), a[0], a[1], a[2], 0, 0, 20, 16);
      EXPECT_TRUE(inside(b->EraseCircle(a[0], a[1], a[2], a[3])));
      EXPECT_TRUE(inside(b->EraseLineTo(a[0], a[1], a[2], a[3], a[4], a[5], a[6])));
      b->FillQuadrilateral(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
      IRect dirty;
      // a[2] serves both as a corner coordinate and as the margin, so slot 2 makes both extreme at
      // once.
      b->EraseGradationalQuadrilateral(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[2], dirty);
      b->EraseGradationalCircle(a[0], a[1], a[2], a[3], dirty);
      EXPECT_TRUE(inside(dirty));
    }
  }
}

// Discs, cursors, composited discs and soft erasing over a fill: pixels of every kind of
// alpha, opaque, clear and partial.
Ptr<wBitmap32> drawing(uint32_t fill) {
  // The checksums below depend on each constant here and on the order of the calls, as later
  // shapes cover or blend with earlier ones. The odd width of 61 leaves a remainder for loops that
  // take several pixels at a time.
  Ptr<wBitmap32> b = testsupport::filledBitmap32(61, 47, fill);
  for (int i = 0; i < 12; ++i) {
    const float f = static_cast<float>(i);
    b->FillCircle(3.3f + 4.7f * f, 5.1f + 3.3f * f, 1.7f + 0.61f * f, 0xFF000000u + 0x10203u * i, nullptr);
    IRect area(1, 2, 58, 45);
    b->DrawCursor(50.7f - 3.9f * f, 4.2f + 3.7f * f, 2.3f + 0.37f * f, 0xA0C0E000u + i, &area);
    wBitmap32::DrawCircle(0x60000000u + 0x70503u * i, b.get(), 7.9f + 4.1f * f, 40.2f - 2.9f * f,
                          3.1f + 0.43f * f, 2, 1, 59, 46);
  }
  // Erasing comes last so that its soft margins leave partial alpha in the finished picture.
  b->EraseCircle(30.37f, 22.61f, 5.3f, 3.9f);
  b->EraseLineTo(2.3f, 44.1f, 2.1f, 57.7f, 9.4f, 4.6f, 2.7f);
  // This step starts at the point and radius where the previous one ended, like a continued
  // stroke. EraseLineTo leaves out its start disc, which the step before has already erased as its
  // end disc.
  b->EraseLineTo(57.7f, 9.4f, 4.6f, 12.2f, 3.3f, 4.6f, 3.1f);
  b->EraseLineTo(5.5f, 30.5f, 1.3f, 20.25f, 26.75f, 1.9f, 0.85f);
  return b;
}

// The same drawing gives the same bits in every build: float geometry is single
// precision throughout, so this checksum holds natively and under Windows alike.
TEST(wBitmap32, SameBitsInEveryBuild) { EXPECT_EQ(testsupport::checksum(*drawing(0xFF204060u)), 2769945979u); }

// The composites and transfers of such a drawing, in regions of odd widths and starts,
// give the same bits in every build and whichever row loops the processor runs; the
// numbers were taken from the plain per-pixel loops these replaced.
TEST(wBitmap32, CompositesGiveTheSameBitsInEveryBuild) {
  const Ptr<wBitmap32> layer = drawing(0xFF204060u);
  const Ptr<wBitmap32> translucent = drawing(0x80C08040u);
  const Ptr<wBitmap32> opaqueUnder = testsupport::filledBitmap32(61, 47, 0xFFF0E0D0u);
  ASSERT_EQ(wBitmap32::drawOver(layer.get(), opaqueUnder.get(), 3, 2, 55, 40, 1, 4), 1);
  EXPECT_EQ(testsupport::checksum(*opaqueUnder), 2892138506u) << "over an opaque layer";
  const Ptr<wBitmap32> translucentUnder = drawing(0x60305070u);
  ASSERT_EQ(wBitmap32::drawOver(translucent.get(), translucentUnder.get(), 0, 1, 61, 45, 2, 0), 1);
  // This composite goes onto the result of the one before, so the second checksum covers both
  // calls in this order.
  ASSERT_EQ(wBitmap32::drawOver(layer.get(), translucentUnder.get(), 5, 0, 51, 47, 0, 0), 1);
  EXPECT_EQ(testsupport::checksum(*translucentUnder), 3610020667u) << "over a translucent layer";

  struct Transfer {
    const char* what;
    std::function<void(const DisplayTarget&)> draw;
    uint32_t checksum;
  };
  // The regions start at odd places and fit the 63 x 48 display; the last one reaches its bottom
  // row, 47 rows placed from row 1. The functions capture the layers by reference, which is sound
  // because they run within this test.
  const Transfer kTransfers[] = {
      {"premultiplied", [&](const DisplayTarget& t) { translucent->drawToVkBitmap(1, 2, 60, 47, t, 3, 0, 0); },
       3558144099u},
      {"over a colour",
       [&](const DisplayTarget& t) { translucent->drawToVkBitmapOver(0, 1, 58, 44, t, 1, 2, 0xFFF8F4E8u); },
       3546878816u},
      {"over a background",
       [&](const DisplayTarget& t) { translucent->drawToVkBitmapWithBackground(2, 0, 61, 47, t, 0, 1, layer.get()); },
       2926742638u},
  };
  for (const Transfer& c : kTransfers) {
    SCOPED_TRACE(c.what);
    // A fresh display for each case keeps the transfers independent. Its fill remains around the
    // drawn region and enters the checksum, so a stray write changes the number.
    FakeDisplay display(63, 48, 0x12345678u);
    c.draw(display.target);
    EXPECT_EQ(testsupport::checksum(display.pixels.data(), display.pixels.size() * 4), c.checksum);
  }
}

}  // namespace
}  // namespace bitmap
}  // namespace quillora
