/*
 * Checks exportPicture against a table of page sizes, factors and margins, and against inputs that
 * must give an empty picture.
 */
#include "reader/model/ExportPicture.h"

#include <gtest/gtest.h>

namespace reader::model {
namespace {

TEST(ExportPicture, SizeAndAreaFromTheNoteMeta) {
  struct Case {
    const char* name;
    NoteMeta meta;
    int32_t width, height;
    Rect area;
  };
  // Heights are cut, not rounded: 792 x 1920 / 612 is 2484.7 and gives 2484. In the margins case
  // 400 pixels stand for 100 units, so right is 400 - 120 = 280.
  const Case cases[] = {
      // The reader's note document: factor 1920 / w, whose product must not fall to 1919.
      {"letter at 1920 / 612", {612, 792, 1920.0f / 612.0f}, 1920, 2484, {0, 0, 1920, 2484}},
      {"A4 at 1920 / 595", {595, 842, 1920.0f / 595.0f}, 1920, 2717, {0, 0, 1920, 2717}},
      {"factor 1 is 1920 wide", {612, 792, 1}, 1920, 2484, {0, 0, 1920, 2484}},
      {"factor 2", {300, 200, 2}, 600, 400, {0, 0, 600, 400}},
      {"margins", {100, 100, 4, 10, 20, 30, 40}, 400, 400, {40, 80, 280, 240}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExportPicture p = exportPicture(c.meta);
    EXPECT_EQ(p.width, c.width);
    EXPECT_EQ(p.height, c.height);
    EXPECT_EQ(p.area, c.area);
  }
}

TEST(ExportPicture, NoPictureForPagesWithoutAreaOrTooLarge) {
  // The last case has a valid size, but its margins cross: left 240 lies beyond right 200.
  const NoteMeta cases[] = {
      {0, 792, 1}, {612, -1, 1}, {612, 792, 0}, {612, 792, 1e6f}, {612, 792, -2}, {100, 100, 4, 60, 0, 50, 0},
  };
  for (const NoteMeta& m : cases) EXPECT_TRUE(exportPicture(m).empty()) << m.pageWidth << " " << m.factor;
}

}  // namespace
}  // namespace reader::model
