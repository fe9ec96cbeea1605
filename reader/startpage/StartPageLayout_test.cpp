#include "reader/startpage/StartPageLayout.h"

#include <gtest/gtest.h>

namespace reader::startpage {
namespace {

// A 1280 x 800 work area and a frame's metrics of a 96-DPI desktop.
LayoutInput input(int32_t width, int32_t height, int32_t bookmarks, int32_t recents, int32_t offset = 0) {
  LayoutInput in;
  in.clientWidth = width;
  in.clientHeight = height;
  in.workWidth = 1280;
  in.workHeight = 800;
  in.frameHeight = 2 * 4 + 19 + 4;
  in.menuHeight = 19;
  in.scrollBarWidth = 17;
  in.lineHeight = 13;
  in.bookmarks = bookmarks;
  in.recents = recents;
  in.scrollOffset = offset;
  return in;
}

bool overlap(const Box& a, const Box& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// For every count of bookmarks and several widths: tiles stay inside the usable width,
// never overlap, and the recents title starts below the last tile row (a count that
// fills two rows and one more used to put a third row over the recents).
TEST(StartPageLayout, TilesFillWholeRowsAboveTheRecents) {
  for (int32_t width : {500, 777, 1000, 1279}) {
    for (int32_t bookmarks = 0; bookmarks <= 40; ++bookmarks) {
      SCOPED_TRACE(testing::Message() << "width " << width << ", bookmarks " << bookmarks);
      const StartPageLayout l = layoutStartPage(input(width, 700, bookmarks, 3));
      ASSERT_TRUE(l.laidOut);
      ASSERT_EQ(static_cast<int32_t>(l.tiles.size()), bookmarks);
      for (size_t i = 0; i < l.tiles.size(); ++i) {
        const Box& t = l.tiles[i];
        EXPECT_EQ(t.width(), l.tileSide);
        EXPECT_EQ(t.height(), l.tileSide);
        EXPECT_GE(t.left, l.margin);
        EXPECT_LE(t.right, width - l.margin);
        EXPECT_GE(t.top, l.bookmarksTitle.bottom);
        EXPECT_LE(t.bottom, l.recentsTitle.top);
        for (size_t j = 0; j < i; ++j) EXPECT_FALSE(overlap(t, l.tiles[j])) << i << " and " << j;
      }
      const int32_t tileRows = bookmarks ? (bookmarks + l.columns - 1) / l.columns : 1;
      EXPECT_EQ(l.recentsTitle.top, l.bookmarksTitle.bottom + tileRows * l.tileSide + l.tileSide / 4);
      ASSERT_EQ(l.rows.size(), 3u);
      EXPECT_EQ(l.rows[0].top, l.recentsTitle.bottom);
      EXPECT_EQ(l.rows[1].top, l.rows[0].bottom);
      EXPECT_EQ(l.rows[2].bottom, l.rows[0].top + 3 * l.rowHeight);
    }
  }
}

TEST(StartPageLayout, NothingIsLaidOutInAnEmptyOrTooNarrowWindow) {
  const struct {
    const char* what;
    int32_t width, height;
  } cases[] = {
      {"no width", 0, 500},
      {"no height", 800, 0},
      // margins 80 each side, a tile 112: 80 + 111 + 80 leaves less than one tile
      {"narrower than one tile", 271, 500},
  };
  for (const auto& c : cases) {
    const StartPageLayout l = layoutStartPage(input(c.width, c.height, 4, 4));
    EXPECT_FALSE(l.laidOut) << c.what;
    EXPECT_TRUE(l.tiles.empty()) << c.what;
    EXPECT_TRUE(l.rows.empty()) << c.what;
  }
  EXPECT_TRUE(layoutStartPage(input(272, 500, 4, 4)).laidOut) << "exactly one tile wide";
}

// Ten rows and one tile row fit in what a maximised frame has.
TEST(StartPageLayout, TenRowsAndOneTileRowFillTheMaximisedFrame) {
  const LayoutInput in = input(1200, 700, 5, 10);
  const StartPageLayout l = layoutStartPage(in);
  const int32_t avail = 800 - in.frameHeight - static_cast<int32_t>(19 * 1.5f) - 50;
  EXPECT_LE(l.contentHeight + l.half, avail + 10) << "one row's rounding at most";
  EXPECT_GT(l.contentHeight + l.half + l.rowHeight, avail);
}

// Twice the scale on a small work area: the larger titles must not squeeze the rows
// below their two lines of text.
TEST(StartPageLayout, RowsHoldTwoLinesAtTheScale) {
  for (float scale : {1.0f, 1.5f, 2.0f, 3.0f}) {
    LayoutInput in = input(1000, 600, 2, 2);
    in.scaleX = in.scaleY = scale;
    EXPECT_GE(layoutStartPage(in).rowHeight, static_cast<int32_t>(in.lineHeight * scale * 2.5f)) << scale;
  }
}

TEST(StartPageLayout, TheOffsetStaysBetweenTheTopAndTheLastRow) {
  const StartPageLayout fits = layoutStartPage(input(1000, 700, 2, 2, -300));
  EXPECT_LT(fits.overflow(), 1);
  EXPECT_EQ(fits.scrollOffset, 0) << "all fits: back to the top";
  EXPECT_FALSE(fits.scrollBarShown);
  EXPECT_TRUE(fits.scrollTrack.empty());

  const StartPageLayout tall = layoutStartPage(input(1000, 300, 12, 10, -100000));
  ASSERT_GT(tall.overflow(), 0);
  EXPECT_EQ(tall.scrollOffset, -tall.overflow());
  EXPECT_EQ(tall.rows.back().bottom, tall.content.bottom) << "the last row ends at the painted part's end";
  EXPECT_TRUE(tall.scrollBarShown);
  EXPECT_GE(tall.scrollThumb.top, tall.scrollTrack.top);
  EXPECT_LE(tall.scrollThumb.bottom, tall.scrollTrack.bottom + 1);
  EXPECT_GT(tall.scrollThumb.top, tall.scrollTrack.top) << "scrolled down: the thumb moved";

  // A window taller than a maximised frame's room, with so many bookmarks that the
  // content is taller still, scrolls too: every bookmark can be reached.
  const StartPageLayout huge = layoutStartPage(input(1000, 760, 200, 10, -400));
  ASSERT_GT(huge.overflow(), 400);
  EXPECT_EQ(huge.scrollOffset, -400);
}

TEST(StartPageLayout, ScrollingStopsAtBothEnds) {
  const StartPageLayout l = layoutStartPage(input(1000, 300, 12, 10));
  const int32_t over = l.overflow();
  ASSERT_GT(over, 240);
  const struct {
    const char* what;
    int32_t offset, delta, expected;
  } cases[] = {
      {"wheel up at the top", 0, 120, 0},
      {"wheel down one notch", 0, -120, -120},
      {"wheel down at the bottom", -over, -120, -over},
      {"wheel down past the bottom", -over + 10, -120, -over},
      {"wheel up past the top", -50, 120, 0},
      {"a huge step", 0, -2147483647, -over},
  };
  for (const auto& c : cases) EXPECT_EQ(scrolledOffset(l, c.offset, c.delta), c.expected) << c.what;
  const StartPageLayout fits = layoutStartPage(input(1000, 700, 1, 1));
  EXPECT_EQ(scrolledOffset(fits, 0, -120), 0) << "nothing to scroll";
}

}  // namespace
}  // namespace reader::startpage
