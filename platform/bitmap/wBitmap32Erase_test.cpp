#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/bitmap/BitmapTestSupport.h"
#include "platform/bitmap/wBitmap32.h"

namespace quillora {
namespace bitmap {
namespace {

using testsupport::alpha;
using testsupport::pixel;
using testsupport::TraceRecorder;
using testsupport::UnallocatedBitmap32;

constexpr uint32_t kInk = 0xFF336699u;

enum Expect { kCleared, kAlpha0KeepsColour, kPartial, kUntouched };

struct Probe {
  int x, y;
  Expect expect;
  int alphaValue;  // checked when not negative
};

void checkProbes(const wBitmap32& b, const std::vector<Probe>& probes, uint32_t ink) {
  for (const Probe& p : probes) {
    SCOPED_TRACE(::testing::Message() << "pixel " << p.x << "," << p.y);
    const uint32_t v = pixel(b, p.x, p.y);
    switch (p.expect) {
      case kCleared:
        EXPECT_EQ(v, 0u);
        break;
      case kAlpha0KeepsColour:
        EXPECT_EQ(v, ink & 0x00FFFFFFu);
        break;
      case kPartial:
        EXPECT_GT(v >> 24, 0u);
        EXPECT_LT(v >> 24, ink >> 24);
        EXPECT_EQ(v & 0x00FFFFFFu, ink & 0x00FFFFFFu) << "colour bytes kept";
        break;
      case kUntouched:
        EXPECT_EQ(v, ink);
        break;
    }
    if (p.alphaValue >= 0) {
      EXPECT_EQ(static_cast<int>(v >> 24), p.alphaValue);
    }
  }
}

TEST(wBitmap32EraseGradationalCircle, ClearsTheCoreAndLowersAlphaAcrossTheMargin) {
  Ptr<wBitmap32> b = testsupport::filledBitmap32(20, 20, kInk);
  b->FillRect(10, 13, 1, 1, 0x64336699u);  // alpha 100, at distance 3
  IRect dirty;
  b->EraseGradationalCircle(10.0f, 10.0f, 2.0f, 4.0f, dirty);
  EXPECT_EQ(dirty, IRect(6, 6, 14, 14));
  checkProbes(*b,
              {
                  {10, 10, kCleared, -1},
                  {11, 11, kCleared, -1},
                  {12, 10, kAlpha0KeepsColour, -1},  // on the inner circle: the margin starts at 0
                  {13, 10, kPartial, 127},           // distance 3 of a margin from 2 to 4
                  {7, 10, kPartial, 127},
                  {10, 13, kPartial, 100},  // already lower than the margin's value
                  {6, 10, kUntouched, -1},  // on the outer circle
                  {14, 10, kUntouched, -1},
                  {13, 13, kUntouched, -1},
              },
              kInk);

  // The box is reported also when nothing changed; off the bitmap nothing is reported.
  IRect again;
  b->EraseGradationalCircle(10.0f, 10.0f, 2.0f, 4.0f, again);
  EXPECT_EQ(again, IRect(6, 6, 14, 14));
  IRect outside;
  b->EraseGradationalCircle(-10.0f, 5.0f, 2.0f, 4.0f, outside);
  EXPECT_EQ(outside, IRect::empty());
}

TEST(wBitmap32EraseCircle, NegativeSizesAreTracedAndStillErase) {
  TraceRecorder traces;
  Ptr<wBitmap32> b = testsupport::filledBitmap32(20, 20, kInk);
  // A radius of -1 has no core; the margin runs from -1 to 3.
  EXPECT_EQ(b->EraseCircle(10.0f, 10.0f, -1.0f, 4.0f), IRect(7, 7, 13, 13));
  checkProbes(*b, {{10, 10, kPartial, 63}, {12, 10, kPartial, 191}, {13, 10, kUntouched, -1}}, kInk);
  EXPECT_EQ(traces.take(), std::vector<std::string>{"E QX:Bitmap: EraseCircle 1"});
  EXPECT_EQ(b->EraseCircle(10.0f, 10.0f, 2.0f, 1.0f), IRect(7, 7, 13, 13));
  EXPECT_TRUE(traces.take().empty());
}

TEST(wBitmap32EraseGradationalQuadrilateral, ScalesAlphaByTheDistanceFromTheInnerEdge) {
  Ptr<wBitmap32> b = testsupport::filledBitmap32(16, 8, 0xC8336699u);  // alpha 200
  IRect dirty;
  // Inner edge along y = 2 (right to left), outer edge along y = 4, margin 2.
  b->EraseGradationalQuadrilateral(12.0f, 2.0f, 2.0f, 2.0f, 2.0f, 4.0f, 12.0f, 4.0f, 2.0f, dirty);
  EXPECT_EQ(dirty, IRect(2, 2, 12, 4));
  for (int x = 0; x < 16; ++x) {
    const bool inside = x >= 2 && x < 12;
    EXPECT_EQ(pixel(*b, x, 2), inside ? 0u : 0xC8336699u) << x;       // on the inner edge
    EXPECT_EQ(pixel(*b, x, 3), inside ? 0x63336699u : 0xC8336699u) << x;  // 127 * 200 / 255 = 99
    EXPECT_EQ(pixel(*b, x, 4), 0xC8336699u) << x;
  }

  // The same corners the other way round erase nothing, but the box is still reported.
  Ptr<wBitmap32> c = testsupport::filledBitmap32(16, 8, kInk);
  IRect reversed;
  c->EraseGradationalQuadrilateral(12.0f, 4.0f, 2.0f, 4.0f, 2.0f, 2.0f, 12.0f, 2.0f, 2.0f, reversed);
  EXPECT_EQ(reversed, IRect(2, 2, 12, 4));
  EXPECT_EQ(testsupport::checksum(*c), testsupport::checksum(*testsupport::filledBitmap32(16, 8, kInk)));
}

// A convex quadrilateral whose corner opposite the highest one is the second highest (by
// rounded-up y, the next corner round being level with it) is erased like any other.
TEST(wBitmap32EraseGradationalQuadrilateral, ErasesEveryArrangementOfCorners) {
  Ptr<wBitmap32> b = testsupport::filledBitmap32(24, 12, kInk);
  IRect dirty;
  b->EraseGradationalQuadrilateral(10.0f, 1.0f, 2.0f, 9.0f, 19.0f, 4.8f, 20.0f, 4.2f, 4.0f, dirty);
  EXPECT_EQ(dirty, IRect(2, 1, 20, 9));
  checkProbes(*b, {{6, 5, kCleared, -1}, {8, 5, kPartial, 90}, {5, 5, kUntouched, -1}}, kInk);
}

TEST(wBitmap32FillQuadrilateral, ClearsCounterClockwiseCornersOnly) {
  Ptr<wBitmap32> b = testsupport::filledBitmap32(8, 6, kInk);
  // Top left, top right, bottom right, bottom left: clockwise on the screen.
  b->FillQuadrilateral(1.0f, 1.0f, 6.0f, 1.0f, 6.0f, 4.0f, 1.0f, 4.0f);
  EXPECT_EQ(testsupport::checksum(*b), testsupport::checksum(*testsupport::filledBitmap32(8, 6, kInk)));
  // Top left, bottom left, bottom right, top right.
  b->FillQuadrilateral(1.0f, 1.0f, 1.0f, 4.0f, 6.0f, 4.0f, 6.0f, 1.0f);
  const std::vector<std::string> expected = {"########", "#.....##", "#.....##", "#.....##", "########",
                                             "########"};
  EXPECT_EQ(testsupport::art(*b, {{0, '.'}, {kInk, '#'}}), expected);
}

TEST(wBitmap32EraseLineTo, ErasesTheBandAndTheEndDisc) {
  Ptr<wBitmap32> b = testsupport::filledBitmap32(30, 20, kInk);
  EXPECT_EQ(b->EraseLineTo(10.0f, 10.0f, 3.0f, 20.0f, 10.0f, 3.0f, 2.0f), IRect(10, 5, 25, 15));
  for (int y = 0; y < 20; ++y) {
    SCOPED_TRACE(::testing::Message() << "row " << y);
    EXPECT_EQ(pixel(*b, 9, y), kInk) << "the start disc is not erased";
    for (int x = 10; x <= 20; ++x) {
      if (y >= 7 && y <= 13) {
        EXPECT_EQ(alpha(*b, x, y), 0u) << x;
      } else if (y == 6 || y == 14) {
        EXPECT_EQ(pixel(*b, x, y), 0x7F336699u) << x;
      } else if (y <= 4 || y >= 16) {
        EXPECT_EQ(pixel(*b, x, y), kInk) << x;
      }
    }
  }
  checkProbes(*b,
              {
                  {15, 10, kCleared, -1},          // the core
                  {22, 10, kCleared, -1},          // the end disc's core
                  {23, 10, kAlpha0KeepsColour, -1},  // its inner circle
                  {24, 10, kPartial, 127},
                  {25, 10, kUntouched, -1},
                  {10, 13, kCleared, -1},            // the lower side's inner edge lies on row 13
                  {20, 13, kAlpha0KeepsColour, -1},  // the end disc's inner circle
              },
              kInk);
}

TEST(wBitmap32EraseLineTo, TaperedBandFollowsTheOuterTangents) {
  Ptr<wBitmap32> b = testsupport::filledBitmap32(40, 20, kInk);
  const IRect dirty = b->EraseLineTo(10.0f, 10.0f, 2.0f, 30.0f, 10.0f, 4.0f, 2.0f);
  EXPECT_EQ(dirty, IRect(10, 4, 36, 16));
  checkProbes(*b,
              {
                  {9, 10, kUntouched, -1},
                  {20, 7, kCleared, -1},  // the core is about 3 wide halfway
                  {20, 13, kCleared, -1},
                  {20, 6, kPartial, -1},
                  {20, 14, kPartial, -1},
                  {20, 4, kUntouched, -1},
                  {20, 16, kUntouched, -1},
                  {33, 10, kCleared, -1},
                  {35, 10, kPartial, 127},
                  {36, 10, kUntouched, -1},
              },
              kInk);
}

TEST(wBitmap32EraseLineTo, NestedOrCoincidingDiscs) {
  struct Case {
    const char* what;
    float x0, r0, x1, r1;
    IRect dirty;
  };
  const Case kCases[] = {
      {"the start disc contains the end disc", 10.0f, 5.0f, 13.0f, 1.0f, IRect::empty()},
      {"the same disc twice", 10.0f, 3.0f, 10.0f, 3.0f, IRect::empty()},
      {"shrinking in place", 10.0f, 3.0f, 10.0f, 2.0f, IRect::empty()},
      // A growing contact erases its larger end disc, leaving no ink where it grew.
      {"the end disc contains the start disc", 10.0f, 1.0f, 12.0f, 5.0f, IRect(6, 4, 18, 16)},
      {"growing in place", 10.0f, 1.0f, 10.0f, 3.0f, IRect(6, 6, 14, 14)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Ptr<wBitmap32> b = testsupport::filledBitmap32(30, 20, kInk);
    EXPECT_EQ(b->EraseLineTo(c.x0, 10.0f, c.r0, c.x1, 10.0f, c.r1, 1.0f), c.dirty);
    if (c.dirty.isEmpty()) {
      EXPECT_EQ(testsupport::checksum(*b), testsupport::checksum(*testsupport::filledBitmap32(30, 20, kInk)));
    } else {
      EXPECT_EQ(pixel(*b, static_cast<int>(c.x1), 10), 0u);
      EXPECT_EQ(pixel(*b, static_cast<int>(c.x1 + c.r1) - 1, 10), 0u);
    }
  }
}

TEST(wBitmap32EraseLineTo, NegativeSizesAreTraced) {
  TraceRecorder traces;
  Ptr<wBitmap32> b = testsupport::filledBitmap32(30, 20, kInk);
  b->EraseLineTo(5.0f, 5.0f, 2.0f, 15.0f, 5.0f, 2.0f, -1.0f);
  EXPECT_EQ(traces.take(), std::vector<std::string>{"E QX:Bitmap: EraseLineTo 1"});
  b->EraseLineTo(5.0f, 5.0f, 2.0f, 15.0f, 5.0f, 2.0f, 1.0f);
  EXPECT_TRUE(traces.take().empty());
}

TEST(wBitmap32Erase, WithoutBufferErasesNothingAndTraces) {
  TraceRecorder traces;
  Ptr<wBitmap32> b(new UnallocatedBitmap32());
  EXPECT_EQ(b->EraseCircle(5.0f, 5.0f, 2.0f, 1.0f), IRect::empty());
  EXPECT_EQ(traces.take(), std::vector<std::string>{"E QX:Bitmap: EraseGradationalCircle 1"});
  EXPECT_EQ(b->EraseLineTo(5.0f, 5.0f, 2.0f, 15.0f, 5.0f, 2.0f, 1.0f), IRect::empty());
  EXPECT_EQ(traces.take(), (std::vector<std::string>{
                               "E QX:Bitmap: FillQuadrilateral 1",
                               "E QX:Bitmap: EraseGradationalQuadrilateral 1",
                               "E QX:Bitmap: EraseGradationalQuadrilateral 1",
                               "E QX:Bitmap: EraseGradationalCircle 1",
                           }));
}

}  // namespace
}  // namespace bitmap
}  // namespace quillora
