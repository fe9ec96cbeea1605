/*
 * Feeds the pointer and touch-drag rules made-up coordinates and checks the click, marks, redraw
 * box and scroll offset that come back. The pointer tests start from a fresh page, because marks
 * live in its entries and each press, move or release builds on the call before. The touch tests
 * take a laid-out page for its scroll range and pass the offset in by hand, since a drag remembers
 * the finger's position but not the offset.
 */
#include "reader/startpage/StartPagePointer.h"

#include <gtest/gtest.h>

namespace reader::startpage {
namespace {

// Two tiles of 100 x 100 side by side and two rows of 400 x 40 below them.
StartPagePointer twoOfEach() {
  StartPagePointer p;
  // A tile's zone is a fifth of its side, so on the first one the cross needs x above 80 and y
  // below 20.
  p.bookmarks = {Entry{0, 0, false, L"C:\\a.pdf", Box{0, 0, 100, 100}},
                 Entry{1, 0, false, L"C:\\b.pdf", Box{110, 0, 210, 100}}};
  // A row's zones are as wide as the row is high: the star ends before x 40, the cross begins
  // after 360. The rows share the edge y 240, which belongs to the second alone because a box
  // excludes its bottom.
  p.rows = {Entry{0, 0, false, L"C:\\c.pdf", Box{0, 200, 400, 240}},
            Entry{1, 0, true, L"C:\\a.pdf", Box{0, 240, 400, 280}}};
  return p;
}

struct Point {
  int32_t x, y;
};
// On the first tile: its middle and its cross (the top fifth of its right fifth).
constexpr Point kTile{50, 60}, kTileCross{90, 10}, kOtherTile{160, 60};
// On the first row: its star (the left square), middle, cross (the right square).
constexpr Point kStar{20, 220}, kMiddle{200, 220}, kCross{380, 220}, kOtherRow{200, 260}, kNowhere{600, 600};

TEST(StartPagePointer, APressAndReleaseMakeTheClickOfWhereBothHappened) {
  using On = Click::On;
  const struct {
    const char* what;
    Point press, release;
    On on;
    int32_t index, part;
  } cases[] = {
      {"a tile opens", kTile, kTile, On::kBookmark, 0, 0},
      {"a tile's cross removes it", kTileCross, kTileCross, On::kBookmark, 0, kOnCross},
      {"pressed on the tile, released on its cross: opens", kTile, kTileCross, On::kBookmark, 0, 0},
      {"pressed on the cross, released on the tile: opens", kTileCross, kTile, On::kBookmark, 0, 0},
      {"the second tile", kOtherTile, kOtherTile, On::kBookmark, 1, 0},
      {"a row opens", kMiddle, kMiddle, On::kRecent, 0, 0},
      {"a row's star", kStar, kStar, On::kRecent, 0, kOnStar},
      {"a row's cross", kCross, kCross, On::kRecent, 0, kOnCross},
      {"pressed on the star, released on the middle: opens", kStar, kMiddle, On::kRecent, 0, 0},
      {"pressed on the middle, released on the star: opens", kMiddle, kStar, On::kRecent, 0, 0},
      {"pressed on the star, released on the cross: opens", kStar, kCross, On::kRecent, 0, 0},
      {"pressed on one row, released on another", kMiddle, kOtherRow, On::kNothing, 0, 0},
      {"pressed on a tile, released on a row", kTile, kMiddle, On::kNothing, 0, 0},
      {"pressed outside, released on a row", kNowhere, kMiddle, On::kNothing, 0, 0},
  };
  for (const auto& c : cases) {
    StartPagePointer p = twoOfEach();
    p.press(c.press.x, c.press.y);
    // Moving refreshes the zone in the flags but leaves pressZone as the press set it. Star to
    // cross thus compares 0x1000 with 0x2000 at the release and gives part 0.
    p.move(c.release.x, c.release.y);
    Box changed;
    const Click click = p.release(c.release.x, c.release.y, &changed);
    EXPECT_EQ(click.on, c.on) << c.what;
    // Where nothing is clicked, the expected 0 is just the default of Click.
    EXPECT_EQ(click.index, c.index) << c.what;
    EXPECT_EQ(click.part, c.part) << c.what;
    for (const auto* entries : {&p.bookmarks, &p.rows}) {
      for (const Entry& e : *entries) EXPECT_EQ(e.flags, 0) << c.what << ": every mark cleared";
    }
  }
}

TEST(StartPagePointer, AReleaseWithoutAPressClicksNothing) {
  StartPagePointer p = twoOfEach();
  p.move(kMiddle.x, kMiddle.y);
  // The redraw box is optional, so null is accepted here.
  EXPECT_EQ(p.release(kMiddle.x, kMiddle.y, nullptr).on, Click::On::kNothing);
}

// The marks a moving pointer leaves, and what must be redrawn for them.
TEST(StartPagePointer, HoverMarksFollowThePointer) {
  StartPagePointer p = twoOfEach();
  Box changed = p.move(kStar.x, kStar.y);
  EXPECT_EQ(p.rows[0].flags, kHovered | kOnStar);
  EXPECT_EQ(p.hoverRecent, 0);
  EXPECT_EQ(changed, p.rows[0].rect);

  // x 21 is still below 40, so zone, flags and hover index all stay the same.
  EXPECT_EQ(p.move(kStar.x + 1, kStar.y).empty(), true) << "nothing changed its look";
  changed = p.move(kCross.x, kCross.y);
  EXPECT_EQ(p.rows[0].flags, kHovered | kOnCross);
  EXPECT_EQ(changed, p.rows[0].rect);

  changed = p.move(kOtherRow.x, kOtherRow.y);
  EXPECT_EQ(p.rows[0].flags, 0);
  EXPECT_EQ(p.rows[1].flags, kHovered);
  EXPECT_EQ(p.hoverRecent, 1);
  EXPECT_EQ(changed, (Box{0, 200, 400, 280})) << "the row left and the row entered";

  // The pointer changes lists here: the rows find nothing under it, which resets their hover index
  // to -1.
  changed = p.move(kTileCross.x, kTileCross.y);
  EXPECT_EQ(p.bookmarks[0].flags, kHovered | kOnCross);
  EXPECT_EQ(p.rows[1].flags, 0);
  EXPECT_EQ(p.hoverRecent, -1);
  EXPECT_EQ(p.hoverBookmark, 0);

  changed = p.leave();
  EXPECT_EQ(p.bookmarks[0].flags, 0);
  EXPECT_EQ(changed, p.bookmarks[0].rect);
  EXPECT_EQ(p.hoverBookmark, -1);
}

TEST(StartPagePointer, APressIsMarkedAndLostWhenThePointerLeavesTheEntry) {
  StartPagePointer p = twoOfEach();
  p.press(kStar.x, kStar.y);
  EXPECT_EQ(p.rows[0].flags, kPressed | kHovered | kOnStar);
  // The star mark goes because the zone is worked out anew at each move, while kPressed is carried
  // over as long as the pointer stays inside the row.
  p.move(kMiddle.x, kMiddle.y);
  EXPECT_EQ(p.rows[0].flags, kPressed | kHovered) << "still pressed on the same row";
  p.move(kOtherRow.x, kOtherRow.y);
  EXPECT_EQ(p.rows[0].flags, 0);
  // Coming back adds only the hover mark, since kPressed was dropped with the row's other flags on
  // leaving.
  p.move(kMiddle.x, kMiddle.y);
  EXPECT_EQ(p.release(kMiddle.x, kMiddle.y, nullptr).on, Click::On::kNothing) << "the press was given up";
}

// These numbers give a content height of 820 against a painted bottom of 260, so the offset can
// run from 0 to -560.
StartPageLayout scrollable() {
  LayoutInput in;
  in.clientWidth = 1000;
  in.clientHeight = 300;
  in.workWidth = 1280;
  in.workHeight = 800;
  in.lineHeight = 13;
  in.bookmarks = 12;
  in.recents = 10;
  return layoutStartPage(in);
}

TEST(TouchDrag, LessThanALineDoesNotScrollAndADragSwallowsTheNextRelease) {
  const StartPageLayout layout = scrollable();
  // The drags below go up to 100 pixels; with less room the clamp would hide the finger's real
  // distance.
  ASSERT_GT(layout.overflow(), 100);
  TouchDrag touch;
  touch.down(100, 200);
  EXPECT_EQ(touch.moveTo(100, 188, 13, layout, 0), 0) << "12 pixels: less than a line";
  // Only y is compared, and still with the 200 of the touch-down, because a move under the
  // threshold does not shift the start.
  EXPECT_EQ(touch.moveTo(140, 212, 13, layout, 0), 0) << "sideways and back: still less";
  EXPECT_FALSE(touch.dragged());
  EXPECT_EQ(touch.moveTo(100, 187, 13, layout, 0), -13) << "a line: scrolls by the finger's way";
  // The start moved to 187 with the last scroll, so this step is 7 pixels and needs no threshold:
  // -13 - 7 = -20.
  EXPECT_EQ(touch.moveTo(100, 180, 13, layout, -13), -20) << "once dragging, every pixel counts";
  EXPECT_EQ(touch.moveTo(100, 190, 13, layout, -20), -10);
  // Lifting the finger forgets the start but keeps the dragged mark, which the button release
  // arriving later still has to find.
  touch.up();
  EXPECT_TRUE(touch.takeDragged()) << "the release after the drag opens nothing";
  EXPECT_FALSE(touch.takeDragged()) << "only that one";

  // A drag whose release never came as a button: the next finger starts afresh, so the
  // click after it is not swallowed.
  touch.down(100, 200);
  touch.moveTo(100, 100, 13, layout, 0);
  touch.up();
  touch.down(100, 200);
  EXPECT_FALSE(touch.takeDragged());
}

TEST(TouchDrag, AMoveWithoutADownStartsTheDragThere) {
  const StartPageLayout layout = scrollable();
  TouchDrag touch;
  // With no start recorded, the first move only sets it and hands the offset back.
  EXPECT_EQ(touch.moveTo(50, 50, 13, layout, 0), 0);
  EXPECT_EQ(touch.moveTo(50, 20, 13, layout, 0), -30);
  // -30 + 8980 would be far above the top, so it is clamped to 0.
  EXPECT_EQ(touch.moveTo(50, 9000, 13, layout, -30), 0) << "kept at the top";
}

}  // namespace
}  // namespace reader::startpage
