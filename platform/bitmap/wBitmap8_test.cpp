/*
 * Checks how the 8-bit bitmap lays out its rows, fills shapes, takes in a tile and answers whether
 * an area is free of ink. A test builds a small bitmap with known bytes, makes its calls, then
 * compares the pixels, the returned value and any clip box with results worked out by hand. The
 * emptiness tests share a table runner that also counts the pixels left, which separates the plain
 * checks from the erasing ones. Two odd bitmaps, one without a buffer and one of the wrong depth,
 * show that calls decline to draw instead of touching memory.
 */
#include "platform/bitmap/wBitmap8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/bitmap/BitmapTestSupport.h"

namespace quillora {
namespace bitmap {
namespace {

using testsupport::art;
using testsupport::pixel;
using testsupport::TraceRecorder;
using testsupport::UnallocatedBitmap8;
using Rows = std::vector<std::string>;

// The pitch is the width rounded up to a multiple of 4 and the byte size is pitch times height:
// width 5 gives pitch 8, and 3 rows make 24 bytes.
TEST(wBitmap8Create, RowsArePaddedToFourBytes) {
  struct Case {
    int width, height;
    int pitch, byteSize;
  };
  const Case kCases[] = {{1, 1, 4, 4}, {4, 2, 4, 8}, {5, 3, 8, 24}, {8, 1, 8, 8}, {9, 2, 12, 24}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
    Ptr<wBitmap8> b = wBitmap8::create(c.width, c.height);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->bitsPerPixel(), 8);
    EXPECT_EQ(b->pitch(), c.pitch);
    EXPECT_EQ(b->byteSize(), c.byteSize);
  }
  // A refused size yields a null pointer. Besides zero and negative sides this covers 32768 x
  // 32768, whose 2^30 pixels would still fit an int, so the limit lies below plain integer
  // overflow.
  const Case kRefused[] = {{0, 3, 0, 0}, {3, -1, 0, 0}, {1 << 15, 1 << 15, 0, 0}};
  for (const Case& c : kRefused) EXPECT_FALSE(wBitmap8::create(c.width, c.height)) << c.width << " x " << c.height;
}

TEST(wBitmap8Create, PixelAddressingAndClearReachThePadding) {
  Ptr<wBitmap8> b = wBitmap8::create(5, 3);
  ASSERT_TRUE(b);
  std::fill(b->pixels(), b->pixels() + b->byteSize(), uint8_t{0xAB});
  // With pitch 8 the pixel (4, 2) is byte 2 * 8 + 4 = 20, the last one inside the width. Byte 21
  // is the first padding byte of that row and must keep 0xAB, while Clear further down has to
  // reach it.
  b->FillRect(4, 2, 1, 1, 7);
  EXPECT_EQ(b->pixels()[20], 7);
  EXPECT_EQ(b->pixels()[21], 0xAB) << "FillRect stays within the width";
  b->Clear();
  for (int i = 0; i < b->byteSize(); ++i) EXPECT_EQ(b->pixels()[i], 0) << i;
}

// A negative width counts back from x, with x itself excluded: x = 8 and width -5 fill columns 3
// to 7. A rectangle that misses the bitmap altogether still returns 1, so the result tells that
// the bitmap could be drawn on, not that a pixel changed.
TEST(wBitmap8FillRect, NegativeSizesExtendBackwardsAndClip) {
  struct Case {
    const char* what;
    int x, y, width, height;
    Rows expected;
  };
  const Case kCases[] = {
      {"negative width",
       8,
       2,
       -5,
       3,
       {"..........", "..........", "...#####..", "...#####..", "...#####..", ".........."}},
      {"wholly before the corner", -3, -3, 2, 2, Rows(6, "..........")},
      {"past the far corner",
       8,
       4,
       5,
       5,
       {"..........", "..........", "..........", "..........", "........##", "........##"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Ptr<wBitmap8> b = testsupport::filledBitmap8(10, 6, 0);
    EXPECT_EQ(b->FillRect(c.x, c.y, c.width, c.height, 0x109), 1);  // the low byte, 9, is stored
    EXPECT_EQ(art(*b, {{0, '.'}, {9, '#'}}), c.expected);
  }
}

TEST(wBitmap8FillCircle, ScanRuleAndClipBox) {
  Ptr<wBitmap8> b = testsupport::filledBitmap8(16, 12, 0);
  // Both ends of a span are rounded up and the right one is exclusive. On row 6, two above the
  // centre, the half chord is sqrt(9 - 4) = 2.24, so the span runs from ceil(7.76) = 8 to
  // ceil(12.24) = 13 and fills columns 8 to 12.
  EXPECT_EQ(b->FillCircle(10.0f, 8.0f, 3.0f, 5, nullptr), 1);
  // Rows 5 .. 10, row 5 (where the disc is one point wide) without a pixel; row 8 spans
  // columns 7 .. 12 (ceil(7) = 7, ceil(13) = 13 exclusive).
  const Rows expected = {
      "................", "................", "................", "................",
      "................", "................", "........#####...", "........#####...",
      ".......######...", "........#####...", "........#####...", "................",
  };
  EXPECT_EQ(art(*b, {{0, '.'}, {5, '#'}}), expected);

  // The clip box is also an output. This disc covers -5 to 15 on both axes, so a box that starts
  // as the whole bitmap returns as 0 to 15, with the right and bottom exclusive.
  Ptr<wBitmap8> large = wBitmap8::create(640, 480);
  IRect clip(0, 0, 640, 480);
  large->FillCircle(5.0f, 5.0f, 10.0f, 1, &clip);
  EXPECT_EQ(clip, IRect(0, 0, 15, 15));

  // A clip box limits the pixels and comes back cut to the disc.
  Ptr<wBitmap8> c = testsupport::filledBitmap8(20, 20, 0);
  // The disc's own box is ceil(8.5) = 9 to ceil(12.5) = 13 on both axes. The clip cuts the right
  // side to 11, and its bottom of 100, far below the bitmap, gives way to the disc's 13.
  IRect narrow(0, 0, 11, 100);
  c->FillCircle(10.5f, 10.5f, 2.0f, 1, &narrow);
  EXPECT_EQ(narrow, IRect(9, 9, 11, 13));
  for (int y = 0; y < 20; ++y) {
    for (int x = 11; x < 20; ++x) EXPECT_EQ(pixel(*c, x, y), 0) << x << "," << y;
  }
  EXPECT_EQ(pixel(*c, 10, 10), 1);
}

TEST(wBitmap8, WithoutBufferNothingIsDrawn) {
  TraceRecorder traces;
  Ptr<wBitmap8> b(new UnallocatedBitmap8());
  EXPECT_EQ(b->FillRect(0, 0, 4, 4, 1), 0);
  EXPECT_EQ(b->FillCircle(2.0f, 2.0f, 1.0f, 1, nullptr), 0);
  EXPECT_EQ(b->DrawCursor(2.0f, 2.0f, 1.0f, 1, nullptr), 0);
  const uint8_t tile[64 * 64] = {};
  b->copyTile64(tile);
  b->Clear();
  // Taken here to show that the drawing calls above fail silently, so the four messages expected
  // below belong to the emptiness checks alone.
  EXPECT_TRUE(traces.take().empty());
  // Without a buffer the answer is false, the same as for ink found. A caller can't tell the two
  // apart by the result; the trace makes the difference.
  EXPECT_FALSE(b->checkEmptyCircle(2.0f, 2.0f, 1.0f));
  EXPECT_FALSE(b->checkEmptyCircleAndErase(2.0f, 2.0f, 1.0f));
  EXPECT_FALSE(b->checkEmptyLine(1.0f, 1.0f, 3.0f, 3.0f, 1.0f));
  EXPECT_FALSE(b->checkEmptyLineAndErase(1.0f, 1.0f, 3.0f, 3.0f, 1.0f));
  EXPECT_EQ(traces.take(), (std::vector<std::string>{
                               "E QX:Bitmap8: checkEmptyCircle",
                               "E QX:Bitmap8: checkEmptyCircleAndErase",
                               "E QX:Bitmap8: checkEmptyLine",
                               "E QX:Bitmap8: checkEmptyLineAndErase",
                           }));
}

// A bitmap whose buffer is not 8-bit, as a wrongly built subclass would have.
class WrongDepthBitmap8 : public wBitmap8 {
 public:
  // The allocation must come first, since the fill needs pixels_ and byteSize_. The value 77
  // differs from what the calls in the test below would write, so a changed byte stands out.
  WrongDepthBitmap8() {
    allocate(12, 10, 4);
    std::memset(pixels_, 77, static_cast<size_t>(byteSize_));
    bitsPerPixel_ = 32;
  }
};

TEST(wBitmap8, AWrongDepthDrawsNothing) {
  const uint8_t profile[1024] = {};
  const std::vector<uint8_t> deposit(65536, 255);
  const uint8_t tile[64 * 64] = {};
  // The calls cover each kind of refusal: a 0 result, false, an empty rectangle, or no result at
  // all. The two DrawLine entries differ on purpose, one with equal radii and a profile, the other
  // with radii 1 and 2 and no profile.
  const std::vector<std::function<void(wBitmap8&)>> kCalls = {
      [](wBitmap8& b) { EXPECT_EQ(b.FillRect(0, 0, 5, 5, 1), 0); },
      [](wBitmap8& b) { EXPECT_EQ(b.FillCircle(5, 5, 3, 1, nullptr), 0); },
      [&](wBitmap8& b) { b.copyTile64(tile); },
      [](wBitmap8& b) { EXPECT_FALSE(b.checkEmptyCircleAndErase(5, 5, 3)); },
      [](wBitmap8& b) { EXPECT_FALSE(b.checkEmptyLineAndErase(2, 5, 9, 5, 2)); },
      [](wBitmap8& b) {
        IRect d;
        EXPECT_EQ(b.DrawCircle1(d, 5, 5, 3, 1, nullptr), IRect::empty());
      },
      [&](wBitmap8& b) {
        IRect d;
        EXPECT_EQ(b.DrawLine(d, 2, 5, 2, 9, 5, 2, 1, profile), IRect::empty());
      },
      [](wBitmap8& b) {
        IRect d;
        EXPECT_EQ(b.DrawLine(d, 2, 5, 1, 9, 5, 2, 1, nullptr), IRect::empty());
      },
      [&](wBitmap8& b) {
        IRect d;
        EXPECT_EQ(b.AddCircle(d, 5, 5, 3, 100, deposit.data()), IRect::empty());
      },
      [](wBitmap8& b) { EXPECT_EQ(b.EraseCircle(5, 5, 3, 1), IRect::empty()); },
      [](wBitmap8& b) { EXPECT_EQ(b.EraseLineTo(2, 5, 2, 9, 5, 2, 1), IRect::empty()); },
      [](wBitmap8& b) {
        // The clip goes in as the whole 12 x 10 area and must come back as it was, whereas a disc
        // that is really drawn cuts its box down.
        IRect clip(0, 0, 12, 10);
        b.FillGradationalCircle(5, 5, 1, 3, &clip);
        EXPECT_EQ(clip, IRect(0, 0, 12, 10));
      },
  };
  TraceRecorder traces;
  for (size_t i = 0; i < kCalls.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << "call " << i);
    // A new bitmap for each call keeps a stray write by one from being blamed on the next. The
    // comparison runs over byteSize(), so bytes outside the visible pixels count too.
    Ptr<wBitmap8> b(new WrongDepthBitmap8());
    kCalls[i](*b);
    EXPECT_TRUE(std::all_of(b->pixels(), b->pixels() + b->byteSize(), [](uint8_t v) { return v == 77; }));
  }
}

TEST(wBitmap8CopyTile64, CopiesUpsideDownIntoTheCorner) {
  uint8_t tile[64 * 64];
  for (int i = 0; i < 64; ++i) {
    // Values run up to 63 * 3 + 1 = 190, so they fit a byte and can't be mistaken for the
    // background of 200. The factor 3 keeps neighbouring rows apart even with the column's parity
    // added.
    for (int x = 0; x < 64; ++x) tile[i * 64 + x] = static_cast<uint8_t>(i * 3 + (x & 1));
  }
  struct Case {
    int width, height;
  };
  for (const Case& c : {Case{70, 70}, Case{20, 22}}) {
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
    Ptr<wBitmap8> b = testsupport::filledBitmap8(c.width, c.height, 200);
    b->copyTile64(tile);
    const int rows = std::min(c.height, 64);
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        // The flip is about the rows that fit, not about 64. At height 22 the top row shows tile
        // row 21, value 63 in even columns, and the bottom row shows tile row 0; at height 70 the
        // top row shows tile row 63 and rows from 64 on stay 200.
        const int expected = y < rows && x < 64 ? (rows - 1 - y) * 3 + (x & 1) : 200;
        ASSERT_EQ(pixel(*b, x, y), expected) << x << "," << y;
      }
    }
  }
}

// The four emptiness tests over one bitmap each: the answer, and for the erasing forms
// which pixels they cleared.
struct EmptinessCase {
  const char* what;
  int width, height;
  std::vector<std::pair<int, int>> set;  // pixels set to 1 beforehand
  std::function<bool(wBitmap8&)> test;
  bool empty;
  int leftAfter;  // set pixels still set afterwards
};

void runEmptinessCases(const std::vector<EmptinessCase>& cases) {
  for (const EmptinessCase& c : cases) {
    SCOPED_TRACE(c.what);
    Ptr<wBitmap8> b = testsupport::filledBitmap8(c.width, c.height, 0);
    for (const auto& p : c.set) b->FillRect(p.first, p.second, 1, 1, 1);
    EXPECT_EQ(c.test(*b), c.empty);
    // Set pixels hold 1 and the rest 0, so the sum is the number of pixels still set.
    int left = 0;
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) left += pixel(*b, x, y);
    }
    EXPECT_EQ(left, c.leftAfter);
  }
}

TEST(wBitmap8CheckEmpty, Circles) {
  // The inner lambda captures by value because it runs later, from the table, when the parameters
  // of the outer one are gone.
  auto circle = [](float cx, float cy, float r) { return [=](wBitmap8& b) { return b.checkEmptyCircle(cx, cy, r); }; };
  auto circleAndErase = [](float cx, float cy, float r) {
    return [=](wBitmap8& b) { return b.checkEmptyCircleAndErase(cx, cy, r); };
  };
  // The plain check judges by the disc's box, the erasing one by its row spans, hence the
  // different answers for radius 10.01. Ink at (13, 10) lies on the exclusive right end of the
  // span 7 to 13 and doesn't count, while (7, 10) on the left end does.
  runEmptinessCases({
      // The box reaches column 20 (ceil(20.01) = 21 > 20), but no row span passes column 19.
      {"box past the right edge", 20, 22, {}, circle(10.0f, 10.5f, 10.01f), false, 0},
      {"box past the right edge, spans inside", 20, 22, {}, circleAndErase(10.0f, 10.5f, 10.01f), true, 0},
      {"spans past the edges", 20, 20, {}, circle(10.0f, 10.0f, 10.5f), false, 0},
      {"spans past the edges, erasing", 20, 20, {}, circleAndErase(10.0f, 10.0f, 10.5f), false, 0},
      {"ink under the disc", 20, 20, {{12, 11}}, circle(10.0f, 10.0f, 3.0f), false, 1},
      {"ink under the disc is erased", 20, 20, {{12, 11}, {0, 0}}, circleAndErase(10.0f, 10.0f, 3.0f), false, 1},
      {"ink on the circle is outside", 20, 20, {{13, 10}}, circle(10.0f, 10.0f, 3.0f), true, 1},
      {"ink on the circle is not erased", 20, 20, {{13, 10}}, circleAndErase(10.0f, 10.0f, 3.0f), true, 1},
      {"ink on the left end of the span", 20, 20, {{7, 10}}, circle(10.0f, 10.0f, 3.0f), false, 1},
  });

  // A disc whose ink was erased is empty the next time.
  Ptr<wBitmap8> b = testsupport::filledBitmap8(20, 20, 0);
  // The block covers columns and rows 9 and 10. The disc spans columns 9 to 11 on row 9 and 8 to
  // 11 on row 10, so a single erasing pass removes it all.
  b->FillRect(9, 9, 2, 2, 255);
  EXPECT_FALSE(b->checkEmptyCircleAndErase(10.0f, 10.0f, 2.0f));
  EXPECT_TRUE(b->checkEmptyCircle(10.0f, 10.0f, 2.0f));
  EXPECT_TRUE(b->checkEmptyCircleAndErase(10.0f, 10.0f, 2.0f));
}

TEST(wBitmap8CheckEmpty, Lines) {
  auto line = [](float x0, float y0, float x1, float y1, float h) {
    return [=](wBitmap8& b) { return b.checkEmptyLine(x0, y0, x1, y1, h); };
  };
  auto lineAndErase = [](float x0, float y0, float x1, float y1, float h) {
    return [=](wBitmap8& b) { return b.checkEmptyLineAndErase(x0, y0, x1, y1, h); };
  };
  // The last argument is half the band's width. For the diagonal, (9, 10) is 1 / sqrt(2) = 0.71
  // from the axis and inside 1.5, while (13, 7) is 4.24 away. Equal end points make no band: the
  // answer is true and the ink stays. A band leaving the bitmap answers false, yet the erasing
  // form still clears the part inside, as the ink at (10, 0) shows.
  runEmptinessCases({
      {"equal end points over ink", 20, 20, {{5, 5}}, line(5.0f, 5.0f, 5.0f, 5.0f, 2.0f), true, 1},
      {"equal end points over ink, erasing", 20, 20, {{5, 5}}, lineAndErase(5.0f, 5.0f, 5.0f, 5.0f, 2.0f), true, 1},
      // Rows 8 .. 11 (ceil(8) .. ceil(12) - 1), columns 4 .. 15 of a horizontal band.
      {"ink inside the band", 20, 20, {{10, 11}}, line(4.0f, 10.0f, 16.0f, 10.0f, 2.0f), false, 1},
      {"ink on the band's lower side is outside", 20, 20, {{10, 12}}, line(4.0f, 10.0f, 16.0f, 10.0f, 2.0f), true, 1},
      {"no end caps", 20, 20, {{16, 10}, {3, 10}}, line(4.0f, 10.0f, 16.0f, 10.0f, 2.0f), true, 2},
      {"the end points in either order", 20, 20, {{10, 8}}, line(16.0f, 10.0f, 4.0f, 10.0f, 2.0f), false, 1},
      {"a diagonal band", 20, 20, {{9, 10}}, line(4.0f, 4.0f, 15.0f, 15.0f, 1.5f), false, 1},
      {"ink beside a diagonal band", 20, 20, {{13, 7}}, line(4.0f, 4.0f, 15.0f, 15.0f, 1.5f), true, 1},
      {"reaching past the top", 20, 20, {}, line(4.0f, 1.0f, 16.0f, 1.0f, 2.0f), false, 0},
      {"reaching past the right", 20, 20, {}, line(4.0f, 10.0f, 21.0f, 10.0f, 2.0f), false, 0},
      {"erasing the band only",
       20,
       20,
       {{10, 11}, {10, 12}, {17, 10}},
       lineAndErase(4.0f, 10.0f, 16.0f, 10.0f, 2.0f),
       false,
       2},
      {"erasing past the top", 20, 20, {{10, 0}}, lineAndErase(4.0f, 1.0f, 16.0f, 1.0f, 2.0f), false, 0},
      {"erasing, empty and inside", 20, 20, {{10, 12}}, lineAndErase(4.0f, 10.0f, 16.0f, 10.0f, 2.0f), true, 1},
  });
}

TEST(wBitmap8CheckEmpty, NegativeHalfWidthIsRefused) {
  TraceRecorder traces;
  Ptr<wBitmap8> b = testsupport::filledBitmap8(20, 20, 0);
  // The bitmap is blank and a band of half width 1 would fit in it, so false can come only from
  // the negative value.
  EXPECT_FALSE(b->checkEmptyLine(4.0f, 10.0f, 16.0f, 10.0f, -1.0f));
  EXPECT_FALSE(b->checkEmptyLineAndErase(4.0f, 10.0f, 16.0f, 10.0f, -1.0f));
  EXPECT_EQ(traces.take(),
            (std::vector<std::string>{"E QX:Bitmap8: checkEmptyLine", "E QX:Bitmap8: checkEmptyLineAndErase"}));
}

}  // namespace
}  // namespace bitmap
}  // namespace quillora
