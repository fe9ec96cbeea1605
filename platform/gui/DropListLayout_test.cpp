#include "platform/gui/DropListLayout.h"

#include <gtest/gtest.h>

namespace quillora::gui {
namespace {

TEST(DropListLayout, GrowsOverFiveHundredMillisecondsToItsRowsAndFrame) {
  struct Case {
    uint32_t elapsed;
    int32_t items;
    int32_t height;
  };
  const Case kCases[] = {
      {0, 3, 2},     // nothing yet: the 2-pixel frame
      {100, 3, 19},  // sin(pi / 10) * 62
      {250, 3, 43},  // sin(pi / 4) * 62
      {499, 3, 61},  //
      {500, 3, 62},  // 3 rows of 20 and the frame
      {5000, 3, 62}, //
      {0, 0, 2},     // an empty list
      {500, 0, 2},   //
  };
  for (const Case &c : kCases) {
    SCOPED_TRACE(testing::Message()
                 << c.items << " items after " << c.elapsed << " ms");
    EXPECT_EQ(dropListHeight(c.elapsed, c.items, 20), c.height);
  }
}

TEST(DropListLayout, MovedIntoTheWorkArea) {
  const IRect work(0, 0, 1000, 800);
  struct Case {
    const char *what;
    IRect list;
    IRect placed;
  };
  const Case kCases[] = {
      {"inside", IRect(100, 100, 300, 200), IRect(100, 100, 300, 200)},
      {"past the right and the bottom", IRect(900, 700, 1100, 900),
       IRect(800, 600, 1000, 800)},
      {"past the left", IRect(-50, 10, 150, 50), IRect(0, 10, 200, 50)},
      {"wider than the work area: the left edge wins", IRect(-50, 10, 1100, 50),
       IRect(0, 10, 1150, 50)},
  };
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(fitInWorkArea(c.list, work), c.placed);
  }
}

TEST(DropListLayout, RowsAndTheRowUnderAPoint) {
  // Grown: rows of 20 from y = 1.
  EXPECT_EQ(dropListRowAt(0, 3, 20, 62), -1);
  EXPECT_EQ(dropListRowAt(1, 3, 20, 62), 0);
  EXPECT_EQ(dropListRowAt(20, 3, 20, 62), 0);
  EXPECT_EQ(dropListRowAt(21, 3, 20, 62), 1);
  EXPECT_EQ(dropListRowAt(60, 3, 20, 62), 2);
  EXPECT_EQ(dropListRowAt(61, 3, 20, 62), -1);
  // Part-way (30 high): the rows that do not fit lie on the last that does; a
  // point there is the first of them.
  EXPECT_EQ(dropListRow(2, 20, 30).top, 9);
  EXPECT_EQ(dropListRow(2, 20, 30).bottom, 29);
  EXPECT_EQ(dropListRowAt(25, 3, 20, 30), 1);
  EXPECT_EQ(dropListRowAt(0, 0, 20, 2), -1) << "an empty list has no row";
}

} // namespace
} // namespace quillora::gui
