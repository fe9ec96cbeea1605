/*
 * Draws through Canvas onto small bitmaps of a known colour and compares single pixels, rows of
 * alpha bytes, character pictures or a checksum with fixed values, together with the dirty box the
 * drawing leaves. Shapes, bitmaps and pen-tool icons need only a target. Text goes through a fake
 * font factory, whose fonts fill a predictable coverage mask and log the mask size and position
 * the canvas asked for. The origin, the font and the dirty box persist in a canvas from call to
 * call, so the steps inside a test depend on their order.
 */
#include "platform/canvas/Canvas.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/bitmap/BitmapTestSupport.h"

namespace quillora {
namespace {

using bitmap::wBitmap32;
using bitmap::testsupport::alpha;
using bitmap::testsupport::art;
using bitmap::testsupport::checksum;
using bitmap::testsupport::filledBitmap32;
using bitmap::testsupport::pixel;

// Opaque, so that over a cleared target the alpha byte of a pixel shows its coverage directly:
// half coverage gives floor(0.5 * 255) = 127.
constexpr uint32_t kRed = 0xFFFF0000u;

// The alpha bytes of a row from column from to column to (exclusive).
std::vector<uint32_t> alphas(const wBitmap32& b, int y, int from, int to) {
  std::vector<uint32_t> out;
  for (int x = from; x < to; ++x) out.push_back(alpha(b, x, y));
  return out;
}

TEST(CanvasRect, CoversPartialEdgesInProportion) {
  struct Case {
    const char* what;
    RectF rect;
    int row;
    std::vector<uint32_t> rowAlphas;  // columns 0 to 9
    IRect dirty;
  };
  // The edge alphas are floor(c * 255): a top of 1.25 leaves 0.75 of row 1, hence 191, and a
  // bottom of 3.5 covers half of row 3, hence 127. In the last case the strip is only a quarter of
  // a row high, yet 191 is expected, because the row is weighted by its top edge (1 - 0.25) alone.
  // The dirty boxes are the rectangles rounded outwards.
  const Case kCases[] = {
      {"half-covered left column", {2.5f, 2, 12, 4}, 2, {0, 0, 127, 255, 255, 255, 255, 255, 255, 255}, {2, 2, 12, 4}},
      {"quarter into the top row", {1, 1.25f, 4, 3.5f}, 1, {0, 191, 191, 191, 0, 0, 0, 0, 0, 0}, {1, 1, 4, 4}},
      {"half of the bottom row", {1, 1.25f, 4, 3.5f}, 3, {0, 127, 127, 127, 0, 0, 0, 0, 0, 0}, {1, 1, 4, 4}},
      {"right edge half into a column", {1, 1, 4.5f, 2}, 1, {0, 255, 255, 255, 127, 0, 0, 0, 0, 0}, {1, 1, 5, 2}},
      {"top and bottom in one row: the top rule wins",
       {0, 2.25f, 2, 2.5f},
       2,
       {191, 191, 0, 0, 0, 0, 0, 0, 0, 0},
       {0, 2, 2, 3}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Ptr<wBitmap32> b = filledBitmap32(10, 6, 0);
    Canvas canvas(b.get());
    canvas.drawRect(c.rect.left, c.rect.top, c.rect.right, c.rect.bottom, kRed);
    EXPECT_EQ(alphas(*b, c.row, 0, 10), c.rowAlphas);
    EXPECT_EQ(canvas.dirty(), c.dirty);
  }
}

TEST(CanvasRect, MovesByTheOriginAndCompositesWithSourceOver) {
  Ptr<wBitmap32> b = filledBitmap32(30, 20, 0xFFFFFFFFu);
  Canvas canvas(b.get());
  canvas.setOrigin(-3, 4);
  canvas.drawRect(13.5f, 6, 23, 8, 0x80FF0000u);
  // Canvas (13.5, 6) is target (10.5, 10): column 10 at alpha 64, then alpha 128.
  EXPECT_EQ(pixel(*b, 9, 10), 0xFFFFFFFFu);
  // Half of alpha 128 is 64, and red at 64 over white leaves green and blue at 255 - 64 = 191
  // (BF). Fully covered columns use 128 and leave 127 (7F).
  EXPECT_EQ(pixel(*b, 10, 10), 0xFFFFBFBFu);
  EXPECT_EQ(pixel(*b, 11, 11), 0xFFFF7F7Fu);
  EXPECT_EQ(pixel(*b, 19, 11), 0xFFFF7F7Fu);
  EXPECT_EQ(pixel(*b, 20, 11), 0xFFFFFFFFu);
  EXPECT_EQ(pixel(*b, 11, 12), 0xFFFFFFFFu);
  EXPECT_EQ(canvas.dirty(), IRect(10, 10, 20, 12));
  // The dirty box grows by union and is not cut to the target.
  canvas.drawRect(25, -10, 40, -8, kRed);
  // Canvas (25, -10) to (40, -8) is target (22, -6) to (37, -4), outside the 30 x 20 bitmap on two
  // sides. Union with the first box gives (10, -6, 37, 12).
  EXPECT_EQ(canvas.dirty(), IRect(10, -6, 37, 12));
  canvas.clearDirty();
  EXPECT_TRUE(canvas.dirty().isEmpty());
}

// The colour is translucent and the edges are fractional, so a pixel blended twice, or an edge
// weighted differently from drawRect, would change the checksum.
TEST(CanvasRoundRect, NegativeWidthFillsLikeDrawRect) {
  Ptr<wBitmap32> filled = filledBitmap32(12, 10, 0xFF204060u);
  Ptr<wBitmap32> rect = filledBitmap32(12, 10, 0xFF204060u);
  Canvas a(filled.get());
  Canvas b(rect.get());
  a.drawRoundRect(1.5f, 2.25f, 9.75f, 7.5f, 3, 0xC0FF8000u, -1, nullptr);
  b.drawRect(1.5f, 2.25f, 9.75f, 7.5f, 0xC0FF8000u);
  EXPECT_EQ(checksum(*filled), checksum(*rect));
  EXPECT_EQ(a.dirty(), b.dirty());
}

// The outer box is 2..10 by 2..9. A band of 2 on each side leaves the hole 4..8 by 4..7, which
// must keep the background. The radius of 2 leaves the corners square.
TEST(CanvasRoundRect, DrawsABandOfTheWidthInside) {
  Ptr<wBitmap32> b = filledBitmap32(12, 11, 0);
  Canvas canvas(b.get());
  canvas.drawRoundRect(2, 2, 10, 9, 2, kRed, 2, nullptr);
  const std::vector<std::string> expected = {
      "............",  //
      "............",  //
      "..########..",  //
      "..########..",  //
      "..##....##..",  //
      "..##....##..",  //
      "..##....##..",  //
      "..########..",  //
      "..########..",  //
      "............",  //
      "............",
  };
  EXPECT_EQ(art(*b, {{0, '.'}, {kRed, '#'}}), expected);
  EXPECT_EQ(canvas.dirty(), IRect(2, 2, 10, 9));
}

// The band of 1.5 puts the inner edge at 2.5 and 7.5 across and at 2.5 and 6.5 down. Rows 2 and 6
// and columns 2 and 7 are therefore half covered (127), while the outermost rows and columns are
// full. An inner corner such as (2, 2) takes the same 127 as the rest of its row.
TEST(CanvasRoundRect, FractionalBandCoversTheInnerEdgeRows) {
  Ptr<wBitmap32> b = filledBitmap32(10, 9, 0);
  Canvas canvas(b.get());
  canvas.drawRoundRect(1, 1, 9, 8, 0, kRed, 1.5f, nullptr);
  const std::vector<uint32_t> full(8, 255);
  const std::vector<uint32_t> edge = {255, 127, 127, 127, 127, 127, 127, 255};
  const std::vector<uint32_t> middle = {255, 127, 0, 0, 0, 0, 127, 255};
  EXPECT_EQ(alphas(*b, 1, 1, 9), full);
  EXPECT_EQ(alphas(*b, 2, 1, 9), edge);
  EXPECT_EQ(alphas(*b, 3, 1, 9), middle);
  EXPECT_EQ(alphas(*b, 5, 1, 9), middle);
  EXPECT_EQ(alphas(*b, 6, 1, 9), edge);
  EXPECT_EQ(alphas(*b, 7, 1, 9), full);
  EXPECT_EQ(alphas(*b, 8, 0, 10), std::vector<uint32_t>(10, 0));
}

TEST(CanvasRoundRect, ClipBoxInCanvasCoordinatesCutsTheFrame) {
  // The width lists' frame: open at the bottom where the clip box ends.
  Ptr<wBitmap32> b = filledBitmap32(14, 14, 0);
  Canvas canvas(b.get());
  canvas.setOrigin(1, 1);
  // The origin (1, 1) moves the box to (-4, -4, 21, 8) in the target. The frame covers 2..10 by
  // 2..12 there, so only its lower part is cut.
  const IRect clip(-5, -5, 20, 7);  // target rows below 8 only
  canvas.drawRoundRect(1, 1, 9, 11, 1, kRed, 2, &clip);
  EXPECT_EQ(alpha(*b, 2, 7), 255u);  // left band, last row inside the clip
  EXPECT_EQ(alpha(*b, 2, 8), 0u);    // cut
  EXPECT_EQ(alpha(*b, 2, 11), 0u);   // the bottom band is cut as well
  EXPECT_EQ(alpha(*b, 5, 2), 255u);  // top band
  // Unlike the edge of the target, the clip box does shorten the dirty box: its bottom is 8, not
  // the frame's 12.
  EXPECT_EQ(canvas.dirty(), IRect(2, 2, 10, 8));
}

TEST(CanvasTrapezoid, StoresTheColourBetweenTheSlantedEdgeAndTheRight) {
  struct Trapezoid {
    int leftTop, leftBottom, right, top, bottom;
  };
  struct Case {
    const char* what;
    Trapezoid t;
    std::vector<std::string> expected;
    IRect dirty;
  };
  const std::string none = "........";
  // The left edge moves by (leftBottom - leftTop) * row / rows, truncated toward zero. From 3 to 1
  // over four rows the offsets are 0, -0.5, -1 and -1.5, which become 0, 0, -1 and -1, so the rows
  // start at 3, 3, 2 and 2. As bottom is exclusive, leftBottom itself is not reached in these
  // cases.
  const Case kCases[] = {
      {"edge slanting right",
       {1, 5, 7, 1, 5},
       {none, ".######.", "..#####.", "...####.", "....###.", none},
       {2, 2, 8, 6}},
      {"edge slanting left, half a column per row",
       {3, 1, 6, 0, 4},
       {"...###..", "...###..", "..####..", "..####..", none, none},
       {2, 1, 7, 5}},
      {"no rows", {1, 5, 7, 3, 3}, {none, none, none, none, none, none}, IRect::empty()},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Ptr<wBitmap32> b = filledBitmap32(8, 6, 0xFF0000FFu);
    Canvas canvas(b.get());
    // Values are stored unchanged: a translucent colour is not blended.
    canvas.fillTrapezoid(c.t.leftTop, c.t.leftBottom, c.t.right, c.t.top, c.t.bottom, 0x80123456u);
    EXPECT_EQ(art(*b, {{0xFF0000FFu, '.'}, {0x80123456u, '#'}}), c.expected);
    // The same shape is drawn again, moved by one pixel each way, just to check its box. Clearing
    // comes first because the earlier call has already united its own unmoved box. The box takes
    // the smaller of leftTop and leftBottom as its left side: in the second case 1 + 1 = 2,
    // although the leftmost stored column is 3.
    canvas.setOrigin(1, 1);
    canvas.clearDirty();
    canvas.fillTrapezoid(c.t.leftTop, c.t.leftBottom, c.t.right, c.t.top, c.t.bottom, 0x80123456u);
    EXPECT_EQ(canvas.dirty(), c.dirty);
  }
}

TEST(CanvasGradient, EachChannelStepsInTruncatedIntegerSteps) {
  struct Case {
    const char* what;
    int height;
    uint32_t top, bottom;
    std::vector<uint32_t> rows;
  };
  // A channel in row i is top + (bottom - top) * i / (rows - 1) in integers. In the three-row case
  // alpha goes from 221 by 34 / 2 = 17 to 238 (EE), and red from 17 by -17 / 2 = -8 to 9. In the
  // five-row case the falling channel loses 4, 8, 12 and 17, while the rising one gains the same
  // amounts. A single row has no step to divide by.
  const Case kCases[] = {
      {"one row takes the top colour", 1, 0xDD111111u, 0xFF000000u, {0xDD111111u}},
      {"three rows: the bar background", 3, 0xDD111111u, 0xFF000000u, {0xDD111111u, 0xEE090909u, 0xFF000000u}},
      {"falling channel truncates toward zero",
       5,
       0x00110000u,
       0x00000011u,
       {0x00110000u, 0x000D0004u, 0x00090008u, 0x0005000Cu, 0x00000011u}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Ptr<wBitmap32> b = filledBitmap32(6, 8, 0xFFFFFFFFu);
    Canvas canvas(b.get());
    canvas.setOrigin(1, 2);
    canvas.fillGradatedRect(0, 0, 3, c.height, c.top, c.bottom);
    for (int i = 0; i < c.height; ++i) {
      EXPECT_EQ(pixel(*b, 1, 2 + i), c.rows[i]) << "row " << i;
      EXPECT_EQ(pixel(*b, 3, 2 + i), c.rows[i]) << "row " << i;
    }
    // The column right of the 3-pixel width and the row below the last one must keep the
    // background, as both bounds are exclusive.
    EXPECT_EQ(pixel(*b, 4, 2), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(*b, 1, 2 + c.height), 0xFFFFFFFFu);
    EXPECT_EQ(canvas.dirty(), IRect(1, 2, 4, 2 + c.height));
  }
}

// A 4 x 2 picture: opaque red, half-transparent green, transparent, opaque grey-blue;
// second row opaque white.
Ptr<wBitmap32> smallPicture() {
  Ptr<wBitmap32> p = filledBitmap32(4, 2, 0xFFFFFFFFu);
  p->row(0)[0] = 0xFFFF0000u;
  p->row(0)[1] = 0x8000FF00u;
  p->row(0)[2] = 0x00000000u;
  p->row(0)[3] = 0xFF1E3C5Au;
  return p;
}

TEST(CanvasBitmap, CompositesEachPixelWithItsAlphaWeighted) {
  Ptr<wBitmap32> picture = smallPicture();
  Ptr<wBitmap32> b = filledBitmap32(8, 6, 0xFF000000u);
  Canvas canvas(b.get());
  canvas.setOrigin(1, 1);
  canvas.drawBitmap(picture.get(), 0, 0, RectF(1.7f, 0.9f, 5.9f, 2.2f), 255);
  // Target corner (trunc 2.7, trunc 1.9) = (2, 1); 4 x 1 (trunc 4.2 x trunc 1.3).
  EXPECT_EQ(pixel(*b, 2, 1), 0xFFFF0000u);
  EXPECT_EQ(pixel(*b, 3, 1), 0xFF008000u);  // green at alpha 128 over black
  EXPECT_EQ(pixel(*b, 4, 1), 0xFF000000u);
  EXPECT_EQ(pixel(*b, 5, 1), 0xFF1E3C5Au);
  EXPECT_EQ(pixel(*b, 2, 2), 0xFF000000u);  // only one row fits the destination
  EXPECT_EQ(canvas.dirty(), IRect(2, 1, 6, 2));

  // A weight below 255 makes even opaque pixels translucent.
  canvas.drawBitmap(picture.get(), 0, 1, RectF(0, 3, 2, 4), 128);
  // The source row is opaque white, so the weight 128 becomes its alpha, and white at 128 over
  // black gives 128 (80) in each channel.
  EXPECT_EQ(pixel(*b, 1, 4), 0xFF808080u);
  EXPECT_EQ(pixel(*b, 2, 4), 0xFF808080u);
  EXPECT_EQ(pixel(*b, 3, 4), 0xFF000000u);
}

TEST(CanvasBitmap, SourcePointAndClippingFollowMerge) {
  Ptr<wBitmap32> picture = smallPicture();
  Ptr<wBitmap32> b = filledBitmap32(4, 3, 0);
  Canvas canvas(b.get());
  // From source column 3 on, into a destination starting left of the target.
  canvas.drawBitmap(picture.get(), 1, 0, RectF(-1, 0, 3, 1), 255);
  EXPECT_EQ(pixel(*b, 0, 0), 0x00000000u);  // source column 2, transparent
  EXPECT_EQ(pixel(*b, 1, 0), 0xFF1E3C5Au);  // source column 3
  // Starting at source column 1, the picture has three columns left for a destination of four, so
  // target column 2 receives nothing. The dirty box still spans the whole destination, including
  // the column left of the target.
  EXPECT_EQ(pixel(*b, 2, 0), 0u);
  EXPECT_EQ(canvas.dirty(), IRect(-1, 0, 3, 1));

  canvas.clearDirty();
  canvas.drawBitmapAt(picture.get(), 2, 1, 255);
  EXPECT_EQ(pixel(*b, 2, 1), 0xFFFF0000u);
  EXPECT_EQ(pixel(*b, 2, 2), 0xFFFFFFFFu);
  // The box has the full 4 x 2 size of the picture, although the target ends at column 4.
  EXPECT_EQ(canvas.dirty(), IRect(2, 1, 6, 3));
}

TEST(CanvasBitmap, GrayDrawsTheMeanOfTheChannels) {
  Ptr<wBitmap32> picture = smallPicture();
  Ptr<wBitmap32> b = filledBitmap32(4, 2, 0xFF000000u);
  Canvas canvas(b.get());
  canvas.drawBitmapGray(picture.get(), 0, 0, RectF(0, 0, 4, 1), 255);
  EXPECT_EQ(pixel(*b, 0, 0), 0xFF555555u);  // (255 + 0 + 0) / 3, opaque
  // The grey value is formed before compositing: 255 / 3 = 85, then 85 * 128 / 255 truncates to 42
  // (2A).
  EXPECT_EQ(pixel(*b, 1, 0), 0xFF2A2A2Au);  // grey 85 at alpha 128 over black
  EXPECT_EQ(pixel(*b, 3, 0), 0xFF3C3C3Cu);  // (30 + 60 + 90) / 3
  canvas.drawBitmapGray(picture.get(), 3, 0, RectF(0, 1, 1, 2), 51);
  EXPECT_EQ(pixel(*b, 0, 1), 0xFF0C0C0Cu);  // grey 60 at alpha 51 over black
}

TEST(CanvasPenTool, TintsWhereRedOrGreenExceedsBlue) {
  struct Case {
    const char* what;
    uint32_t icon;
    uint32_t colour1, colour2;
    uint32_t expected;
  };
  // Blue is the grey base, and the excess of red or green over it scales the colour added on top.
  // For C86432 the base is 50 and the excess 150, so FF0080 gives 50 + 150 = 200, 50 + 0 = 50 and
  // 50 + 150 * 128 / 255 = 125 (7D). With two colours, red and green excesses add up: yellow gives
  // 192 + 128 = 320 in red, limited to 255. Equal colours use the larger excess once, so yellow
  // does not count the colour twice.
  const Case kCases[] = {
      {"grey stays grey", 0xFF808080u, 0xFF00FF00u, 0xFF00FF00u, 0xFF808080u},
      {"pure red takes the colour", 0xFFFF0000u, 0xFF123456u, 0xFF123456u, 0xFF123456u},
      {"in proportion to max(red, green) - blue", 0xFFC86432u, 0xFFFF0080u, 0xFFFF0080u, 0xFFC8327Du},
      {"blue above red and green turns grey", 0xFF2040C0u, 0xFFFF0000u, 0xFFFF0000u, 0xFFC0C0C0u},
      {"equal colours: yellow takes the one colour", 0xFFFFFF00u, 0xFF405060u, 0xFF405060u, 0xFF405060u},
      {"red part takes the first colour", 0xFFFF0000u, 0xFF112233u, 0xFFAABBCCu, 0xFF112233u},
      {"green part takes the second colour", 0xFF00FF00u, 0xFF112233u, 0xFFAABBCCu, 0xFFAABBCCu},
      {"grey in two colours stays grey", 0xFF505050u, 0xFF112233u, 0xFFAABBCCu, 0xFF505050u},
      {"yellow takes both and saturates", 0xFFFFFF00u, 0xFFC08040u, 0xFF80C0FFu, 0xFFFFFFFFu},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Ptr<wBitmap32> icon = filledBitmap32(1, 1, c.icon);
    Ptr<wBitmap32> b = filledBitmap32(2, 1, 0);
    Canvas canvas(b.get());
    canvas.drawPenTool(icon.get(), 0, 0, RectF(1, 0, 2, 1), 255, c.colour1, c.colour2);
    EXPECT_EQ(pixel(*b, 1, 0), c.expected);
    EXPECT_EQ(pixel(*b, 0, 0), 0u);
  }
}

TEST(CanvasPenTool, SmallIconWithWeightedAlpha) {
  // A 3 x 2 pen icon: a red tip, a grey body and a transparent corner.
  Ptr<wBitmap32> icon = filledBitmap32(3, 2, 0xFF606060u);
  icon->row(0)[0] = 0xFFFF0000u;
  icon->row(1)[2] = 0;
  Ptr<wBitmap32> b = filledBitmap32(3, 2, 0xFFFFFFFFu);
  Canvas canvas(b.get());
  canvas.drawPenTool(icon.get(), 0, 0, RectF(0, 0, 3, 2), 128, 0xFF0000FFu);
  EXPECT_EQ(pixel(*b, 0, 0), 0xFF7F7FFFu);  // blue at alpha 128 over white
  // Each channel is 96 * 128 / 255 = 48 from the icon plus 127 left of the white, which makes 175
  // (AF).
  EXPECT_EQ(pixel(*b, 1, 0), 0xFFAFAFAFu);  // grey 0x60 at alpha 128 over white
  EXPECT_EQ(pixel(*b, 2, 1), 0xFFFFFFFFu);
  EXPECT_EQ(canvas.dirty(), IRect(0, 0, 3, 2));
}

TEST(CanvasCircle, TruncatesCentreAndRadius) {
  Ptr<wBitmap32> b = filledBitmap32(16, 16, 0);
  Canvas canvas(b.get());
  canvas.setOrigin(1, 1);
  canvas.drawCircle(9.5f, 9.75f, 3.5f, kRed);
  // Centre (10, 10), radius 3: half-widths 0, 2, 2, 3, 2, 2, 0 by row.
  const std::vector<std::string> expected = {
      "................", "................", "................", "................",
      "................", "................", "................", "................",
      "........####....", "........####....", ".......######...", "........####....",
      "........####....", "................", "................", "................",
  };
  // A row of half-width h covers the columns from 10 - h up to 10 + h, exclusive, so it is 2h
  // pixels wide: 7 to 12 in the centre row. The half-width 0 in rows 7 and 13 therefore paints
  // nothing.
  EXPECT_EQ(art(*b, {{0, '.'}, {kRed, '#'}}), expected);
  // The box is taken before truncating: floor(10.5 - 3.5) .. ceil(10.5 + 3.5) by
  // floor(10.75 - 3.5) .. ceil(10.75 + 3.5).
  EXPECT_EQ(canvas.dirty(), IRect(7, 7, 14, 15));
}

TEST(CanvasCircle, IntegerFormDrawsOnlyInsideItsArea) {
  Ptr<wBitmap32> b = filledBitmap32(16, 16, 0xFFFFFFFFu);
  Canvas canvas(b.get());
  canvas.setOrigin(2, 0);
  canvas.drawCircle(8, 8, 3, RectF(7.9f, 0, 20.5f, 9), 0.0f, 0x80000000u);
  // Centre (10, 8) in the target; the area is x >= 9, y < 9.
  EXPECT_EQ(pixel(*b, 8, 8), 0xFFFFFFFFu);
  EXPECT_EQ(pixel(*b, 9, 8), 0xFF7F7F7Fu);
  EXPECT_EQ(pixel(*b, 12, 8), 0xFF7F7F7Fu);
  // The centre row ends before column 10 + 3 = 13. This pixel lies inside the area, so it is the
  // disc's own edge that leaves it white.
  EXPECT_EQ(pixel(*b, 13, 8), 0xFFFFFFFFu);
  EXPECT_EQ(pixel(*b, 10, 9), 0xFFFFFFFFu);
  EXPECT_EQ(pixel(*b, 10, 6), 0xFF7F7F7Fu);
  // The box is the area, not the disc. Its corner is truncated from 9.9 to 9 and its width
  // separately from 12.6 to 12, so the right side is 21 rather than the 22 that truncating 22.5
  // would give.
  EXPECT_EQ(canvas.dirty(), IRect(9, 0, 21, 9));
}

TEST(Canvas, WithoutATargetDrawsNothing) {
  Canvas canvas(nullptr);
  Ptr<wBitmap32> picture = smallPicture();
  canvas.drawRect(0, 0, 10, 10, kRed);
  canvas.drawRoundRect(0, 0, 10, 10, 1, kRed, 1, nullptr);
  canvas.fillTrapezoid(0, 0, 5, 0, 5, kRed);
  canvas.fillGradatedRect(0, 0, 5, 5, kRed, kRed);
  canvas.drawBitmap(picture.get(), 0, 0, RectF(0, 0, 4, 2), 255);
  canvas.drawCircle(5.0f, 5.0f, 3.0f, kRed);
  // With no pixels to inspect, the dirty box is what can be checked here: it must stay empty,
  // although the same calls on a real target would have grown it.
  EXPECT_TRUE(canvas.dirty().isEmpty());
}

// Fractional geometry through every shape: one checksum pins the pixels, so that a
// build whose float steps round differently fails here.
TEST(Canvas, ShapesGiveTheSamePixelsInEveryBuild) {
  Ptr<wBitmap32> b = filledBitmap32(64, 48, 0xFFF0F0F0u);
  Ptr<wBitmap32> picture = smallPicture();
  Canvas canvas(b.get());
  canvas.setOrigin(3, -2);
  canvas.fillGradatedRect(-3, 2, 64, 7, 0xDD111111u, 0xFF000000u);
  canvas.drawRect(1.3f, 10.7f, 20.45f, 19.1f, 0xC0D03030u);
  canvas.drawRect(12.9f, 14.2f, 30.6f, 25.85f, 0x803050D0u);
  canvas.drawRoundRect(33.3f, 11.6f, 57.7f, 30.2f, 2, 0xFF2060C0u, 2.6f, nullptr);
  canvas.drawRoundRect(35.1f, 31.4f, 50.9f, 47.8f, 1, 0x90208020u, -1, nullptr);
  canvas.fillTrapezoid(7, -2, 14, 28, 45, 0xFFCCCCCCu);
  canvas.drawCircle(25.7f, 38.3f, 7.6f, 0xA0000000u);
  canvas.drawCircle(50, 20, 9, RectF(44.5f, 14.5f, 58.2f, 23.9f), 0.0f, 0x80FF8000u);
  canvas.drawBitmap(picture.get(), 1, 0, RectF(14.6f, 40.2f, 19.9f, 43.7f), 200);
  canvas.drawBitmapGray(picture.get(), 0, 0, RectF(-2.5f, 44.4f, 2.5f, 46.9f), 90);
  canvas.drawPenTool(picture.get(), 0, 0, RectF(55.2f, 44.9f, 59.9f, 46.95f), 170, 0xFF123456u, 0xFF654321u);
  // The value covers the whole bitmap, so it depends on every call above, including their order,
  // since translucent shapes overlap. A mismatch does not tell which shape changed; the tests of
  // the single shapes narrow that down.
  EXPECT_EQ(checksum(*b), 3943140346u);
}

// A font that draws every character as a cell `advance` wide: coverage 128 in the
// cell's first column, 255 in the others. A turned font fills its whole mask. Records
// the masks asked for.
struct MaskRequest {
  int32_t width, height, x, y;
  bool opaque, rtl;
};

class FakeFont : public CanvasFont {
 public:
  FakeFont(int32_t height, int32_t advance, int32_t escapement, std::vector<MaskRequest>* requests)
      : height_(height), advance_(advance), escapement_(escapement), requests_(requests) {}

  bool measure(const os::Utf16Char*, int32_t length, TextExtent& extent) override {
    extent = {length * advance_, height_};
    return true;
  }
  // Builds the mask in the font's own buffer, which keeps it valid until the next call, as the
  // interface demands. The loops visit mask pixels only, so text reaching past the mask is cut,
  // and a mask requested too small shows up as missing pixels.
  const bitmap::DisplayTarget* drawMask(const os::Utf16Char*, int32_t length, int32_t width, int32_t height, int32_t x,
                                        int32_t y, bool opaque, bool rtl) override {
    requests_->push_back({width, height, x, y, opaque, rtl});
    pixels_.assign(static_cast<size_t>(width) * height, 0);
    for (int32_t row = 0; row < height; ++row) {
      for (int32_t col = 0; col < width; ++col) {
        uint32_t coverage = 0;
        if (escapement_ != 0) {
          // Filling everything makes the canvas's own limit visible: where the mask is larger than
          // the turned text's box, anything drawn beyond that box would be seen in the target.
          coverage = 255;
        } else if (row >= y && row < y + height_ && col >= x && col < x + length * advance_) {
          // The weaker first column marks where each character starts and gives tests a partial
          // coverage to check besides the full one.
          coverage = (col - x) % advance_ == 0 ? 128 : 255;
        }
        // The coverage goes into the low byte, which is the blue one the canvas reads; the other
        // bytes stay 0.
        pixels_[static_cast<size_t>(row) * width + col] = coverage;
      }
    }
    mask_ = {reinterpret_cast<uint8_t*>(pixels_.data()), width, height, width * 4, 32, false};
    return &mask_;
  }

 private:
  int32_t height_, advance_, escapement_;
  // Not owned: it points at the list inside the factory, so the factory must outlive its fonts.
  std::vector<MaskRequest>* requests_;
  std::vector<uint32_t> pixels_;
  // Points into pixels_, so a later drawMask call replaces what it describes.
  bitmap::DisplayTarget mask_{};
};

struct FontRequest {
  int32_t height, weight, escapement;
};

class FakeFonts : public CanvasFontFactory {
 public:
  std::unique_ptr<CanvasFont> createFont(int32_t height, int32_t weight, int32_t escapement) override {
    fonts.push_back({height, weight, escapement});
    return std::make_unique<FakeFont>(height, advance, escapement, &masks);
  }
  // Copied into a font when it is created, so a test has to change it before calling setFont.
  int32_t advance = 6;
  std::vector<FontRequest> fonts;
  std::vector<MaskRequest> masks;
};

const os::Utf16Char kAbc[] = {'a', 'b', 'c', 0};
const os::Utf16Char kEmpty[] = {0};

class CanvasText : public ::testing::Test {
 protected:
  CanvasText() : target(filledBitmap32(40, 40, 0xFFFFFFFFu)), canvas(target.get(), &fonts) {}

  // The box of the pixels that differ from white; empty when none.
  IRect painted() const {
    IRect box;
    for (int y = 0; y < target->height(); ++y) {
      for (int x = 0; x < target->width(); ++x) {
        if (pixel(*target, x, y) != 0xFFFFFFFFu) box.uniteBounds(x, y, x + 1, y + 1);
      }
    }
    return box;
  }

  // The order of these members matters: canvas holds pointers to fonts and target, so it must be
  // built after them and destroyed, with the font it owns, before them.
  FakeFonts fonts;
  Ptr<wBitmap32> target;
  Canvas canvas;
};

TEST_F(CanvasText, FontsCarryHeightWeightAndAngle) {
  canvas.setFont(12.9f, 700);
  EXPECT_EQ(canvas.fontHeight(), 12);
  EXPECT_EQ(canvas.sinAngle(), 0.0f);
  EXPECT_EQ(canvas.cosAngle(), 1.0f);
  canvas.setRotatedFont(10.5f, 450);
  EXPECT_EQ(canvas.fontHeight(), 10);
  // The escapement is in tenths of a degree, so 450 is 45 degrees and -900 below is a quarter turn
  // clockwise, with sine -1.
  EXPECT_EQ(canvas.sinAngle(), 0.70710677f);
  EXPECT_EQ(canvas.cosAngle(), 0.70710677f);
  canvas.setRotatedFont(8, -900);
  EXPECT_EQ(canvas.sinAngle(), -1.0f);
  ASSERT_EQ(fonts.fonts.size(), 3u);
  EXPECT_EQ(fonts.fonts[0].height, 12);
  EXPECT_EQ(fonts.fonts[0].weight, 700);
  EXPECT_EQ(fonts.fonts[0].escapement, 0);
  EXPECT_EQ(fonts.fonts[1].weight, 500);
  EXPECT_EQ(fonts.fonts[1].escapement, 450);
  EXPECT_EQ(fonts.fonts[2].escapement, -900);
}

TEST_F(CanvasText, MeasuresWithTheCurrentFontAlsoWithoutATarget) {
  Canvas measuring(nullptr, &fonts);
  // Started at -1 so that the 0 expected after the failed call proves that the extent was written,
  // not just left alone.
  TextExtent size{-1, -1};
  EXPECT_FALSE(measuring.getTextExtent(kAbc, &size));  // no font yet
  EXPECT_EQ(size.cx, 0);
  measuring.setFont(14, 400);
  EXPECT_TRUE(measuring.getTextExtent(kAbc, &size));
  EXPECT_EQ(size.cx, 18);
  EXPECT_EQ(size.cy, 14);
  measuring.drawText(kAbc, 0, 20, 0xFF000000u, 0);
  // Without a target the canvas must return before asking the font for a mask, even though the
  // same font has just measured the text.
  EXPECT_TRUE(fonts.masks.empty());
  EXPECT_TRUE(measuring.dirty().isEmpty());
}

TEST_F(CanvasText, DrawsTheMaskIntoTheCellAboveTheBaselinePoint) {
  canvas.setFont(10, 400);
  canvas.setOrigin(2, 3);
  canvas.drawText(kAbc, 4.7f, 19.2f, 0x80000000u, 1);
  // Cell top-left: (trunc(2 + 4.7), trunc(3 + 19.2 - 10)) = (6, 12); 18 x 10.
  ASSERT_EQ(fonts.masks.size(), 1u);
  const MaskRequest& m = fonts.masks[0];
  EXPECT_EQ(m.width, 30);  // length x font height
  EXPECT_EQ(m.height, 10);
  EXPECT_EQ(m.x, 0);
  EXPECT_EQ(m.y, 0);
  EXPECT_TRUE(m.opaque);
  EXPECT_TRUE(m.rtl);
  // The mask is 30 wide by estimate, but only the measured 3 * 6 = 18 columns are drawn and made
  // dirty.
  EXPECT_EQ(painted(), IRect(6, 12, 24, 22));
  EXPECT_EQ(canvas.dirty(), IRect(6, 12, 24, 22));
  // Coverage 255 composites at the colour's alpha, 128 at 128 * 128 / 255 = 64.
  EXPECT_EQ(pixel(*target, 7, 12), 0xFF7F7F7Fu);
  // Column 6 is the first column of a character, with alpha 64: 255 - 64 = 191 (BF). Column 7 has
  // the full 128 and leaves 127 (7F).
  EXPECT_EQ(pixel(*target, 6, 12), 0xFFBFBFBFu);
}

TEST_F(CanvasText, TextWiderThanItsEstimateIsNotCut) {
  fonts.advance = 15;  // wider than the font is high
  canvas.setFont(10, 400);
  canvas.drawText(kAbc, 0, 10, 0xFF000000u, 0);
  ASSERT_EQ(fonts.masks.size(), 1u);
  // The estimate of 3 * 10 = 30 is less than the measured 3 * 15 = 45, and the mask takes the
  // larger of the two.
  EXPECT_EQ(fonts.masks[0].width, 45);
  EXPECT_EQ(painted(), IRect(0, 0, 40, 10));  // cut by the target only
  EXPECT_EQ(canvas.dirty(), IRect(0, 0, 45, 10));
}

TEST_F(CanvasText, NothingForEmptyTextOrWithoutAFont) {
  canvas.drawText(kAbc, 5, 20, 0xFF000000u, 0);  // no font
  canvas.setFont(10, 400);
  canvas.drawText(kEmpty, 5, 20, 0xFF000000u, 0);
  canvas.drawText(nullptr, 5, 20, 0xFF000000u, 0);
  canvas.drawText2(kEmpty, 5, 20, 0xFF000000u, 0);
  // The empty log shows that each of these calls ended before a mask was requested, not merely
  // that nothing became visible.
  EXPECT_TRUE(fonts.masks.empty());
  EXPECT_TRUE(canvas.dirty().isEmpty());
  EXPECT_TRUE(painted().isEmpty());
}

TEST_F(CanvasText, TurnedTextBoxes) {
  struct Case {
    const char* what;
    int escapement;
    BOOL rtl;
    MaskRequest mask;
    IRect box;
  };
  // "abc" is 18 x 10 in a font of height 10; the estimate is 30 x 10. Anchor (20, 30):
  // the cell's top-left corner is (20, 20).
  const Case kCases[] = {
      // Straight up: the text runs upwards from the corner, its box ending at row 20.
      {"90 degrees", 900, 0, {10, 30, 0, 18, false, false}, {20, 2, 30, 20}},
      // Right to left, the text ends at the corner: moved down by its length.
      {"90 degrees, right to left", 900, 1, {10, 30, 0, 18, false, true}, {20, 20, 30, 38}},
      // Corners (18, 0), (0, 10), (18, 10) turn to (12, -12), (7, 7), (19, -5).
      {"45 degrees", 450, 0, {28, 28, 0, 12, false, false}, {20, 8, 39, 27}},
      {"not turned, right to left: ends at the corner", 0, 1, {30, 10, 0, 0, false, true}, {2, 20, 20, 30}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // The cases share the fixture's target, font log and canvas, so all three are reset; otherwise
    // the boxes would unite and the log would hold more than one request.
    target->FillRect(0, 0, 40, 40, 0xFFFFFFFFu);
    fonts.masks.clear();
    canvas.clearDirty();
    canvas.setRotatedFont(10, c.escapement);
    canvas.drawText2(kAbc, 20, 30, 0xFF000000u, c.rtl);
    ASSERT_EQ(fonts.masks.size(), 1u);
    const MaskRequest& m = fonts.masks[0];
    EXPECT_EQ(m.width, c.mask.width);
    EXPECT_EQ(m.height, c.mask.height);
    EXPECT_EQ(m.x, c.mask.x);
    EXPECT_EQ(m.y, c.mask.y);
    // Turned text asks for a mask without a filled cell, unlike drawText, and does so at angle 0
    // as well.
    EXPECT_FALSE(m.opaque);
    EXPECT_EQ(m.rtl, c.mask.rtl);
    EXPECT_EQ(canvas.dirty(), c.box);
    EXPECT_EQ(painted(), c.box);
  }
}

}  // namespace
}  // namespace quillora
