/*
 * Checks that the coverage bitmap records the box of each recorded operation and that clearing
 * wipes that box and nothing else. The tests of later clears first call Clear once, because a
 * fresh bitmap counts as touched everywhere. They then paint through calls that are not recorded,
 * so the pixels that survive the next Clear show what it left alone.
 */
#include "platform/stroke/engine/wCalcBitmap8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/bitmap/BitmapTestSupport.h"

namespace quillora {
namespace stroke {
namespace {

using bitmap::wBitmap8;
using bitmap::testsupport::art;
using bitmap::testsupport::pixel;
using bitmap::testsupport::TraceRecorder;
using Rows = std::vector<std::string>;

// Scans byteSize() bytes rather than width times height, so the padding at the row ends is checked
// as well.
bool allZero(const wCalcBitmap8& b) {
  return std::all_of(b.pixels(), b.pixels() + b.byteSize(), [](uint8_t v) { return v == 0; });
}

TEST(wCalcBitmap8Clear, TheFirstClearZeroesTheWholeBuffer) {
  Ptr<wCalcBitmap8> b = wCalcBitmap8::create(1920, 1080);
  ASSERT_TRUE(b);
  ASSERT_EQ(b->byteSize(), 2073600);
  std::memset(b->pixels(), 0x5A, static_cast<size_t>(b->byteSize()));  // whatever the allocator left
  b->Clear();
  EXPECT_TRUE(allZero(*b));
  EXPECT_EQ(b->touchedBox(), IRect::empty());

  // The padding beyond the width too.
  Ptr<wCalcBitmap8> odd = wCalcBitmap8::create(5, 3);
  std::memset(odd->pixels(), 0x5A, static_cast<size_t>(odd->byteSize()));
  odd->Clear();
  EXPECT_TRUE(allZero(*odd));

  EXPECT_FALSE(wCalcBitmap8::create(0, 10));
}

TEST(wCalcBitmap8Clear, LaterClearsWipeOnlyWhatWasTouched) {
  Ptr<wCalcBitmap8> b = wCalcBitmap8::create(20, 16);
  b->Clear();
  IRect dirty;
  // Radius 3 plus rim 2 reaches 5 pixels from the centre (10, 8): columns 5 to 14 and rows 3 to
  // 12, with the right and bottom edges exclusive.
  EXPECT_EQ(b->DrawCircle1(dirty, 10.0f, 8.0f, 3.0f, 2.0f, nullptr), IRect(5, 3, 15, 13));
  EXPECT_EQ(b->touchedBox(), IRect(5, 3, 15, 13));
  b->FillRect(0, 0, 20, 16, 9);  // not recorded
  b->Clear();
  Rows expected(16, "####################");
  for (int y = 3; y < 13; ++y) expected[static_cast<size_t>(y)] = "#####..........#####";
  EXPECT_EQ(art(*b, {{0, '.'}, {9, '#'}}), expected);
  EXPECT_EQ(b->touchedBox(), IRect::empty());

  b->Clear();  // the empty box: nothing to wipe
  EXPECT_EQ(art(*b, {{0, '.'}, {9, '#'}}), expected);
}

TEST(wCalcBitmap8, EveryDrawingAndErasingOperationIsRecorded) {
  const std::vector<uint8_t> deposit(65536, 255);
  struct Case {
    const char* what;
    std::function<IRect(wBitmap8&)> call;  // through the base class, as the eraser calls
    IRect box;
  };
  // The discs reach radius plus rim, 2 + 1 = 3, around their centre. The line boxes begin at x =
  // 4, the start point itself, and not at 4 - 3 = 1: they reach the full radius plus rim only
  // around the end point, 12 + 3 = 15 for the eraser and 12 + 4 = 16 for the pen.
  const Case kCases[] = {
      {"EraseCircle", [](wBitmap8& b) { return b.EraseCircle(10.0f, 8.0f, 2.0f, 1.0f); }, IRect(7, 5, 13, 11)},
      {"EraseLineTo", [](wBitmap8& b) { return b.EraseLineTo(4.0f, 8.0f, 2.0f, 12.0f, 8.0f, 2.0f, 1.0f); },
       IRect(4, 5, 15, 11)},
      {"DrawCircle1",
       [](wBitmap8& b) {
         IRect d;
         return b.DrawCircle1(d, 10.0f, 8.0f, 2.0f, 1.0f, nullptr);
       },
       IRect(7, 5, 13, 11)},
      {"DrawLine",
       [](wBitmap8& b) {
         IRect d;
         return b.DrawLine(d, 4.0f, 8.0f, 2.0f, 12.0f, 8.0f, 3.0f, 1.0f, nullptr);
       },
       IRect(4, 4, 16, 12)},
      {"AddCircle",
       [&](wBitmap8& b) {
         IRect d;
         return b.AddCircle(d, 10.0f, 8.0f, 3.0f, 200, deposit.data());
       },
       IRect(7, 5, 13, 11)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Ptr<wCalcBitmap8> b = wCalcBitmap8::create(20, 16);
    b->Clear();
    // A non-zero background gives the erasers something to remove and lets a surviving pixel be
    // told from a wiped one.
    b->FillRect(0, 0, 20, 16, 100);
    EXPECT_EQ(c.call(*b), c.box);
    EXPECT_EQ(b->touchedBox(), c.box);
    // A second box grows the touched one.
    IRect corner;
    b->DrawCircle1(corner, 1.0f, 1.0f, 1.0f, 0.0f, nullptr);
    IRect both = c.box;
    both.unite(corner);
    EXPECT_EQ(b->touchedBox(), both);
    b->Clear();
    EXPECT_EQ(pixel(*b, c.box.left, c.box.top), 0);
    // The far corner lies outside each case's united box, the largest of which ends at (16, 12),
    // so it must keep the background.
    EXPECT_EQ(pixel(*b, 19, 15), 100);
  }
}

TEST(wCalcBitmap8, RefusedAndUnrecordedDrawingLeavesTheBoxAlone) {
  TraceRecorder traces;
  Ptr<wCalcBitmap8> b = wCalcBitmap8::create(20, 16);
  b->Clear();
  IRect dirty;
  EXPECT_EQ(b->DrawCircle1(dirty, 10.0f, 8.0f, -1.0f, 2.0f, nullptr), IRect::empty());
  EXPECT_EQ(traces.take(), std::vector<std::string>{"E QX:CalcBitmap: DrawCircle1 1"});
  b->FillCircle(10.0f, 8.0f, 3.0f, 7, nullptr);
  b->DrawGradationalCircle(3.0f, 3.0f, 1.0f, 2.0f, nullptr);
  // The second disc, radius 1 at distance 1, lies wholly inside the first of radius 5, so the line
  // has no body to erase.
  EXPECT_EQ(b->EraseLineTo(10.0f, 8.0f, 5.0f, 11.0f, 8.0f, 1.0f, 1.0f), IRect::empty()) << "nested discs";
  EXPECT_EQ(b->touchedBox(), IRect::empty());
  b->Clear();
  EXPECT_EQ(pixel(*b, 10, 8), 7) << "a caller that fills directly clears what it filled";
  EXPECT_EQ(pixel(*b, 3, 3), 255);
}

}  // namespace
}  // namespace stroke
}  // namespace quillora
