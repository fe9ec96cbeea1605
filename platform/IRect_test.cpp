/*
 * Checks how integer and float rectangles grow from the empty value, and which integer boxes count
 * as empty. Each table row goes through both unite and uniteBounds, which must agree.
 */
#include "platform/IRect.h"

#include <gtest/gtest.h>

#include "platform/RectF.h"

namespace quillora {
namespace {

TEST(IRect, UnitingGrowsByMinimumAndMaximum) {
  struct Case {
    const char* what;
    IRect start;
    IRect other;
    IRect expected;
  };
  const Case kCases[] = {
      {"empty with a box", IRect::empty(), {10, 20, 30, 40}, {10, 20, 30, 40}},
      {"box with empty", {10, 20, 30, 40}, IRect::empty(), {10, 20, 30, 40}},
      {"two empties", IRect::empty(), IRect::empty(), IRect::empty()},
      {"overlapping", {0, 0, 5, 5}, {3, -2, 8, 4}, {0, -2, 8, 5}},
      {"disjoint", {0, 0, 1, 1}, {10, 10, 11, 11}, {0, 0, 11, 11}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // Uniting changes the rectangle in place, so each call starts from its own copy of the row's
    // start.
    IRect r = c.start;
    r.unite(c.other);
    EXPECT_EQ(r, c.expected);
    IRect bounds = c.start;
    bounds.uniteBounds(c.other.left, c.other.top, c.other.right, c.other.bottom);
    EXPECT_EQ(bounds, c.expected);
  }
}

TEST(IRect, EmptyValueAndTest) {
  const IRect empty;
  EXPECT_EQ(empty, IRect(0x0FFFFFFF, 0x0FFFFFFF, static_cast<int32_t>(0xF0000001),
                         static_cast<int32_t>(0xF0000001)));
  EXPECT_TRUE(empty.isEmpty());
  // isEmpty needs right < left, and 4 < 4 is false.
  EXPECT_FALSE(IRect(4, 4, 4, 4).isEmpty());  // a box that has grown by a point
  // Empty by its width alone, 3 < 4; top and bottom are not consulted.
  EXPECT_TRUE(IRect(4, 0, 3, 9).isEmpty());
}

TEST(RectF, UnitingFromEmptyGivesTheOther) {
  RectF r;
  EXPECT_TRUE(r.isEmpty());
  r.unite(RectF::empty());
  EXPECT_TRUE(r.isEmpty());
  r.unite(-1.5f, 2.0f, 3.25f, 4.0f);
  EXPECT_EQ(r, RectF(-1.5f, 2.0f, 3.25f, 4.0f));
  // Only the top moves, from 2 to -7; the other three sides already reach further.
  r.unite(RectF(0, -7, 1, 1));
  EXPECT_EQ(r, RectF(-1.5f, -7.0f, 3.25f, 4.0f));
}

}  // namespace
}  // namespace quillora
