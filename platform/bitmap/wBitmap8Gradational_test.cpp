/*
 * Pins the pixels and boxes that the ramped quadrilateral and circle primitives of wBitmap8
 * produce. A test fills a small bitmap with one value, calls a primitive and compares pixels, row
 * pieces or a checksum with numbers that follow from the ramp, cut down to whole values. Tables of
 * cases share one drawing loop, and SCOPED_TRACE names the case that failed. The last test calls
 * the primitives on a bitmap without a buffer, where a trace and an untouched box are the whole
 * result.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/bitmap/BitmapTestSupport.h"
#include "platform/bitmap/wBitmap8.h"

namespace quillora {
namespace bitmap {
namespace {

using testsupport::art;
using testsupport::pixel;
using testsupport::rowValues;
using testsupport::TraceRecorder;
using testsupport::UnallocatedBitmap8;
using Rows = std::vector<std::string>;

// A profile whose entries are easy to tell from the plain ramp's.
struct Profile {
  uint8_t entries[1024];
  // Neighbouring entries differ by 7 or wrap at 251, so an index off by one shows: entry 682 holds
  // 4774 % 251 = 5, entry 683 holds 12. The last entry takes the core value, which tells the solid
  // part from the rim.
  explicit Profile(uint8_t core) {
    for (int i = 0; i < 1024; ++i) entries[i] = static_cast<uint8_t>((i * 7) % 251);
    entries[1023] = core;
  }
};

// Both calls use the same four points; only their order decides whether anything is stored. Right
// and bottom are exclusive, so corners at 1 and 6 across cover columns 1 .. 5.
TEST(wBitmap8FillQuadrilateral, StoresIntoCounterClockwiseCornersOnly) {
  Ptr<wBitmap8> b = testsupport::filledBitmap8(8, 6, 50);
  // Top left, top right, bottom right, bottom left: clockwise on the screen.
  b->FillQuadrilateral(1.0f, 1.0f, 6.0f, 1.0f, 6.0f, 4.0f, 1.0f, 4.0f, 7);
  EXPECT_EQ(testsupport::checksum(*b), testsupport::checksum(*testsupport::filledBitmap8(8, 6, 50)));
  b->FillQuadrilateral(1.0f, 1.0f, 1.0f, 4.0f, 6.0f, 4.0f, 6.0f, 1.0f, 7);
  const Rows expected = {"########", "#.....##", "#.....##", "#.....##", "########", "########"};
  EXPECT_EQ(art(*b, {{7, '.'}, {50, '#'}}), expected) << "the value is stored, also when lower";
}

// The first two corners are the inner edge, the other two the outer one, and coverage falls to 0
// over the given width. With the inner edge on row 5, row 4 is two rows from the outer edge and
// gets 255 * 2 / 3 = 170. The rim keeps the larger of old and new, but a pixel on the inner edge
// is overwritten even by a lower value.
TEST(wBitmap8DrawGradationalQuadrilateral, RampsOutwardsFromTheInnerEdge) {
  struct Case {
    const char* what;
    float corners[8];
    uint8_t background;
    bool withProfile;
    std::vector<int> rowsTwoToFive;  // column 5 of rows 2 .. 5
  };
  const Case kCases[] = {
      // Inner edge along row 5, which lies outside the rows 2 .. 4.
      {"inner edge below", {2, 5, 12, 5, 12, 2, 2, 2}, 0, false, {0, 85, 170, 0}},
      {"corners the other way round", {2, 2, 12, 2, 12, 5, 2, 5}, 0, false, {0, 0, 0, 0}},
      // Inner edge along row 2: on it the pixel is stored full, replacing what was there.
      {"inner edge above", {12, 2, 2, 2, 2, 5, 12, 5}, 0, false, {255, 170, 85, 0}},
      {"rim keeps the larger value", {12, 2, 2, 2, 2, 5, 12, 5}, 200, false, {255, 200, 200, 200}},
      // scale 1023 / 3: row 3 reads entry 682, row 4 entry 341.
      {"profile", {12, 2, 2, 2, 2, 5, 12, 5}, 0, true, {100, 5, 128, 0}},
      {"profile core replaces", {12, 2, 2, 2, 2, 5, 12, 5}, 200, true, {100, 200, 200, 200}},
  };
  const Profile profile(100);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Ptr<wBitmap8> b = testsupport::filledBitmap8(16, 8, c.background);
    IRect dirty;
    const float* p = c.corners;
    b->DrawGradationalQuadrilateral(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], 3.0f,
                                    c.withProfile ? profile.entries : nullptr, &dirty);
    EXPECT_EQ(dirty, IRect(2, 2, 12, 5)) << "the corners' box, drawn or not";
    for (int y = 2; y <= 5; ++y) {
      EXPECT_EQ(pixel(*b, 5, y), c.rowsTwoToFive[y - 2]) << "row " << y;
      // Every column of the region alike; columns 1 and 12 outside it.
      EXPECT_EQ(rowValues(*b, y, 2, 12), std::vector<int>(10, pixel(*b, 5, y))) << "row " << y;
      EXPECT_EQ(pixel(*b, 1, y), c.background);
      EXPECT_EQ(pixel(*b, 12, y), c.background);
    }
  }
}

// Corners whose opposite corner to the highest is the second highest (by rounded-up y) are
// drawn and erased like any other convex quadrilateral.
TEST(wBitmap8GradationalQuadrilateral, EveryArrangementOfCorners) {
  // The inner edge runs from (10, 1) to (2, 9), the line x + y = 11. The heights 4.8 and 4.2 both
  // round up to row 5, so those two corners tie.
  const float kCorners[8] = {10.0f, 1.0f, 2.0f, 9.0f, 19.0f, 4.8f, 20.0f, 4.2f};
  const float* p = kCorners;
  Ptr<wBitmap8> drawn = testsupport::filledBitmap8(24, 12, 0);
  IRect dirty;
  drawn->DrawGradationalQuadrilateral(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], 4.0f, &dirty);
  EXPECT_EQ(dirty, IRect(2, 1, 20, 9));
  // Pixel (6, 5) lies on the inner edge. Pixel (8, 5) is 1.414 from it and gets 255 * (4 - 1.414)
  // / 4 = 164.8, cut to 164; (5, 5) is beyond the edge.
  EXPECT_EQ(pixel(*drawn, 6, 5), 255);
  EXPECT_EQ(pixel(*drawn, 8, 5), 164);
  EXPECT_EQ(pixel(*drawn, 5, 5), 0);

  Ptr<wBitmap8> erased = testsupport::filledBitmap8(24, 12, 255);
  IRect erasedBox;
  erased->EraseGradationalQuadrilateral(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], 4.0f, &erasedBox);
  EXPECT_EQ(erasedBox, IRect(2, 1, 20, 9));
  EXPECT_EQ(pixel(*erased, 6, 5), 0);
  // The opposite ramp, 255 * 1.414 / 4 = 90.1. The two results add up to 254, not 255, because
  // each is truncated on its own.
  EXPECT_EQ(pixel(*erased, 8, 5), 90);
  EXPECT_EQ(pixel(*erased, 5, 5), 255);
}

// Erasing multiplies what is there by the distance from the inner edge over the width: one row
// away 200 / 3 leaves 66, two rows away 133. Taking the lower of old value and ramp would give 85
// and 170 instead. Clockwise corners erase nothing but still report the box.
TEST(wBitmap8EraseGradationalQuadrilateral, ScalesCoverageDownTowardsTheInnerEdge) {
  struct Case {
    const char* what;
    float corners[8];
    std::vector<int> rowsTwoToFive;
  };
  const Case kCases[] = {
      {"inner edge below", {2, 5, 12, 5, 12, 2, 2, 2}, {200, 133, 66, 200}},
      {"inner edge above", {12, 2, 2, 2, 2, 5, 12, 5}, {0, 66, 133, 200}},
      {"corners the other way round", {2, 2, 12, 2, 12, 5, 2, 5}, {200, 200, 200, 200}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Ptr<wBitmap8> b = testsupport::filledBitmap8(16, 8, 200);
    IRect dirty;
    const float* p = c.corners;
    b->EraseGradationalQuadrilateral(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], 3.0f, &dirty);
    EXPECT_EQ(dirty, IRect(2, 2, 12, 5));
    for (int y = 2; y <= 5; ++y) EXPECT_EQ(pixel(*b, 5, y), c.rowsTwoToFive[y - 2]) << "row " << y;
  }
}

// Full up to 3 from the centre, then falling to 0 at 5. Column 6 gets 255 * (5 - 4) / 2 = 127,
// while the 200 stored beforehand at column 14, at the same distance, survives as the larger
// value.
TEST(wBitmap8DrawGradationalCircle, SolidCoreAndRampedRim) {
  Ptr<wBitmap8> b = testsupport::filledBitmap8(20, 16, 0);
  b->FillRect(14, 8, 1, 1, 200);  // under the rim: distance 4, where the ramp gives 127
  IRect dirty;
  b->DrawGradationalCircle(10.0f, 8.0f, 3.0f, 5.0f, &dirty);
  EXPECT_EQ(dirty, IRect(5, 3, 15, 13));
  EXPECT_EQ(rowValues(*b, 8, 4, 16), (std::vector<int>{0, 0, 127, 255, 255, 255, 255, 255, 255, 255, 200, 0}));
  EXPECT_EQ(pixel(*b, 10, 3), 0) << "on the outer circle";
  EXPECT_EQ(pixel(*b, 10, 4), 127);

  // With a profile the core takes entry 1023 and the rim entry trunc(1023 - t).
  const Profile profile(90);
  Ptr<wBitmap8> p = testsupport::filledBitmap8(20, 16, 0);
  p->DrawGradationalCircle(10.0f, 8.0f, 3.0f, 5.0f, profile.entries, nullptr);
  EXPECT_EQ(pixel(*p, 10, 8), 90);
  EXPECT_EQ(pixel(*p, 13, 8), 90) << "t = 0 on the inner circle";
  EXPECT_EQ(pixel(*p, 6, 8), profile.entries[511]);  // t = 511.5

  // No rim: only the core, the inner circle itself outside.
  Ptr<wBitmap8> core = testsupport::filledBitmap8(20, 16, 0);
  core->DrawGradationalCircle(10.0f, 8.0f, 3.0f, 3.0f, nullptr);
  // The span is half open: column 7, 3 to the left of the centre, is stored, while column 13, 3 to
  // the right, is not.
  EXPECT_EQ(rowValues(*core, 8, 6, 14), (std::vector<int>{0, 255, 255, 255, 255, 255, 255, 0}));
}

// Filling stores the ramp even where it is lower, so column 7 drops from 200 to 127. Erasing takes
// the lower of old value and ramp, unlike the quadrilateral eraser, which multiplies: at distance
// 3 the result is 127, not 100.
TEST(wBitmap8GradationalCircle, FillStoresAndEraseLowers) {
  struct Case {
    const char* what;
    // For filling, the box goes in as the clip and comes out as the part of the circle's box
    // within it, so the fill cases set it before the call.
    std::function<void(wBitmap8&, IRect&)> draw;
    IRect box;
    std::vector<int> row10;  // columns 6 .. 14
  };
  // In the second case the centre is on the clip's exclusive corner, so row 10 stays untouched. In
  // the third the box is cut to the bitmap: 2 - 5 = -3 becomes 0, and column 6, 4 from the centre,
  // gets 255 / 5 = 51.
  const Case kCases[] = {
      {"fill",
       [](wBitmap8& b, IRect& box) {
         box = IRect(0, 0, 20, 20);
         b.FillGradationalCircle(10.0f, 10.0f, 2.0f, 4.0f, &box);
       },
       IRect(6, 6, 14, 14),
       {200, 127, 255, 255, 255, 255, 255, 127, 200}},
      {"fill within a clip",
       [](wBitmap8& b, IRect& box) {
         box = IRect(0, 0, 10, 10);
         b.FillGradationalCircle(10.0f, 10.0f, 2.0f, 4.0f, &box);
       },
       IRect(6, 6, 10, 10),
       {200, 200, 200, 200, 200, 200, 200, 200, 200}},
      {"fill with an unbounded clip",
       [](wBitmap8& b, IRect& box) {
         box = IRect(-268435455, -268435455, 268435455, 268435455);
         b.FillGradationalCircle(2.0f, 10.0f, 0.0f, 5.0f, &box);
       },
       IRect(0, 5, 7, 15),
       {51, 200, 200, 200, 200, 200, 200, 200, 200}},
      {"erase",
       [](wBitmap8& b, IRect& box) { b.EraseGradationalCircle(10.0f, 10.0f, 2.0f, 4.0f, &box); },
       IRect(6, 6, 14, 14),
       {200, 127, 0, 0, 0, 0, 0, 127, 200}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Ptr<wBitmap8> b = testsupport::filledBitmap8(20, 20, 200);
    IRect box;
    c.draw(*b, box);
    EXPECT_EQ(box, c.box);
    EXPECT_EQ(rowValues(*b, 10, 6, 15), c.row10);
  }

  // Nothing outside the clip changes.
  Ptr<wBitmap8> b = testsupport::filledBitmap8(20, 20, 200);
  IRect clip(0, 0, 10, 10);
  b->FillGradationalCircle(10.0f, 10.0f, 2.0f, 4.0f, &clip);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 20; ++x) {
      if (x >= 10 || y >= 10) {
        ASSERT_EQ(pixel(*b, x, y), 200) << x << "," << y;
      }
    }
  }
  // The last pixel inside the clip lies in the core; without this check the loop above would also
  // pass if nothing were drawn.
  EXPECT_EQ(pixel(*b, 9, 9), 255);
}

// With all entries 255 and an amount of 128, a dab closes about half the gap to 255: 0 becomes
// 128, then 192 rather than an overflowing 256.
TEST(wBitmap8AddGradationalCircle, DabsAccumulateThroughTheDepositTable) {
  std::vector<uint8_t> full(65536, 255);
  Ptr<wBitmap8> b = testsupport::filledBitmap8(20, 20, 0);
  IRect dirty;
  b->addGradationalCircle(10.0f, 10.0f, 4.0f, 128, full.data(), &dirty);
  EXPECT_EQ(dirty, IRect(6, 6, 14, 14));
  EXPECT_EQ(rowValues(*b, 10, 5, 15), (std::vector<int>{0, 128, 128, 128, 128, 128, 128, 128, 128, 0}));
  b->addGradationalCircle(10.0f, 10.0f, 4.0f, 128, full.data(), nullptr);
  EXPECT_EQ(rowValues(*b, 10, 6, 14), std::vector<int>(8, 192));

  // Entry i holds i >> 8: the centre reads entry 65535, the rim entry 510.
  std::vector<uint8_t> falling(65536);
  for (int i = 0; i < 65536; ++i) falling[static_cast<size_t>(i)] = static_cast<uint8_t>(i >> 8);
  Ptr<wBitmap8> c = testsupport::filledBitmap8(20, 20, 0);
  c->addGradationalCircle(10.0f, 10.0f, 4.0f, 255, falling.data(), nullptr);
  // The values fit an index that falls with the square of the distance: at distance 2 it is 510 +
  // 65025 * 3 / 4 = 49278, whose entry is 192.
  EXPECT_EQ(rowValues(*c, 10, 6, 14), (std::vector<int>{1, 113, 192, 240, 255, 240, 192, 113}));
}

// Each call must leave exactly one trace and return before touching the box. The circle eraser and
// the dab report under wBitmap8, the others under QX:CalcBitmap.
TEST(wBitmap8Gradational, WithoutBufferEachPrimitiveTracesAndLeavesTheBoxAlone) {
  struct Case {
    std::function<void(wBitmap8&, IRect*)> call;
    const char* trace;
  };
  const Profile profile(255);
  const std::vector<uint8_t> table(65536, 255);
  const Case kCases[] = {
      {[](wBitmap8& b, IRect*) { b.FillQuadrilateral(1, 1, 1, 4, 6, 4, 6, 1, 9); },
       "E QX:CalcBitmap: FillQuadrilateral 1"},
      {[](wBitmap8& b, IRect* d) { b.DrawGradationalQuadrilateral(1, 1, 1, 4, 6, 4, 6, 1, 2, d); },
       "E QX:CalcBitmap: DrawGradationalQuadrilateral 1"},
      {[&](wBitmap8& b, IRect* d) { b.DrawGradationalQuadrilateral(1, 1, 1, 4, 6, 4, 6, 1, 2, profile.entries, d); },
       "E QX:CalcBitmap: DrawGradationalQuadrilateral 1"},
      {[](wBitmap8& b, IRect* d) { b.EraseGradationalQuadrilateral(1, 1, 1, 4, 6, 4, 6, 1, 2, d); },
       "E QX:CalcBitmap: EraseGradationalQuadrilateral 1"},
      {[](wBitmap8& b, IRect* d) { b.FillGradationalCircle(5, 5, 1, 3, d); },
       "E QX:CalcBitmap: FillGradationalCircle 1"},
      {[](wBitmap8& b, IRect* d) { b.DrawGradationalCircle(5, 5, 1, 3, d); },
       "E QX:CalcBitmap: DrawGradationalCircle 1"},
      {[&](wBitmap8& b, IRect* d) { b.DrawGradationalCircle(5, 5, 1, 3, profile.entries, d); },
       "E QX:CalcBitmap: DrawGradationalCircle 1"},
      {[](wBitmap8& b, IRect* d) { b.EraseGradationalCircle(5, 5, 1, 3, d); }, "E wBitmap8: EraseGradationalCircle 1"},
      {[&](wBitmap8& b, IRect* d) { b.addGradationalCircle(5, 5, 3, 100, table.data(), d); },
       "E wBitmap8: addGradationalCircle 1"},
  };
  TraceRecorder traces;
  Ptr<wBitmap8> b(new UnallocatedBitmap8());
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.trace);
    // Neither empty nor large enough to hold the shapes, so resetting, overwriting or uniting it
    // would show.
    IRect box(1, 2, 3, 4);
    c.call(*b, &box);
    EXPECT_EQ(box, IRect(1, 2, 3, 4));
    EXPECT_EQ(traces.take(), std::vector<std::string>{c.trace});
  }
}

}  // namespace
}  // namespace bitmap
}  // namespace quillora
