/*
 * Checks how the stored view words turn into layout settings and back. The usual path is to apply
 * a state to a fresh view of letter pages, look at the row model, then let getViewState fill a
 * second state and compare. What that second state starts with matters: the defaults carry the
 * frame's bits, while a zeroed one shows just what was written.
 */
#include "reader/model/ViewState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace reader::model {
namespace {

const PageSize kLetter = {612, 792};

// The page view's model with a document of n letter pages.
struct View {
  explicit View(int32_t pages, float scale = 1) : layout(rows) {
    rows.scale = scale;
    rows.pageSizes.assign(static_cast<size_t>(pages), kLetter);
    rows.buildRows();
  }
  // Declared before layout, because members are constructed in this order and layout works on
  // these rows.
  RowModel rows;
  PageLayout layout;
};

// Zoom and both anchors stay 0, so a state from here is at fit width and its zoom layout follows
// the fit width layout.
ReaderViewState defaults() {
  ReaderViewState state;
  state.flags = kDefaultFlags;
  state.colourWord = kDefaultColourWord;
  state.pageWord = kDefaultPageWord;
  return state;
}

TEST(ViewState, AFileNeverOpenedGetsTheDefaultsAndStoresThemBack) {
  View view(3);
  // Differs from the expected 10, so the check below shows that applyViewState set the gap.
  view.layout.pageGap = 0;
  EXPECT_EQ(applyViewState(view.layout, defaults()), 0);
  EXPECT_EQ(view.rows.fitWidthLayout, kSinglePage);
  EXPECT_EQ(view.rows.fitPageLayout, kTwoPages);
  EXPECT_EQ(view.rows.zoomLayout, kSinglePage);
  EXPECT_EQ(view.rows.zoom, 0);
  EXPECT_EQ(view.rows.rotation, 0);
  EXPECT_EQ(view.layout.pageGap, 10);
  EXPECT_EQ(view.rows.firstPageAlone, 0);
  EXPECT_EQ(view.rows.firstPageNumber, 1);
  EXPECT_EQ(view.rows.backgroundColor, 0xFFFFFF);
  EXPECT_EQ(view.rows.invertBrightness + view.rows.invertColor, 0);
  EXPECT_EQ(view.rows.currentRow, 0);

  // Already holds the expected words, so equality shows that getViewState loses none of the
  // frame's bits, 0x01118000 in the flags.
  ReaderViewState back = defaults();
  getViewState(view.layout, back);
  EXPECT_EQ(back.flags, kDefaultFlags);
  EXPECT_EQ(back.colourWord, kDefaultColourWord);
  EXPECT_EQ(back.pageWord, kDefaultPageWord);
}

TEST(ViewState, LayoutBitsReadAndWritten) {
  struct Case {
    const char* what;
    uint32_t flags;
    float zoom;
    int32_t fitWidth, fitPage, zoomLayout;
    uint32_t written;  // the layout bits getViewState gives back
  };
  // In the last case 6 holds 2 for fit width and 4 for fit page, and the free zoom bits are 0.
  // Zoom 0 then replaces the half-page zoom layout with the two-page one, which is written back as
  // 0x20000000.
  const Case kCases[] = {
      {"single, two pages, single", 0x10000009, 1, kSinglePage, kTwoPages, kSinglePage, 0x10000009},
      {"all half pages", 0x00000000, 1, kHalfPage, kHalfPage, kHalfPage, 0},
      {"fit width value 3 reads as half page", 0x10000007, 1, kHalfPage, kSinglePage, kSinglePage, 0x10000004},
      {"fit page value 12 reads as half page", 0x2000000E, 1, kTwoPages, kHalfPage, kTwoPages, 0x20000002},
      {"free zoom value 3 reads as half page", 0x30000005, 1, kSinglePage, kSinglePage, kHalfPage, 0x00000005},
      {"fit page zoom takes the fit page layout", 0x10000006, -1, kTwoPages, kSinglePage, kSinglePage,
       0x10000006},
      {"fit width zoom takes the fit width layout", 0x00000006, 0, kTwoPages, kSinglePage, kTwoPages, 0x20000006},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    View view(4);
    ReaderViewState state = defaults();
    state.flags = c.flags;
    state.zoom = c.zoom;
    applyViewState(view.layout, state);
    EXPECT_EQ(view.rows.fitWidthLayout, c.fitWidth);
    EXPECT_EQ(view.rows.fitPageLayout, c.fitPage);
    EXPECT_EQ(view.rows.zoomLayout, c.zoomLayout);
    // Starts at zero, so the bits compared can only come from getViewState.
    ReaderViewState back;
    getViewState(view.layout, back);
    EXPECT_EQ(back.flags & 0x3000000Fu, c.written);
  }
}

TEST(ViewState, FrameBitsPassThrough) {
  View view(2);
  applyViewState(view.layout, defaults());
  ReaderViewState state;
  // All ones, so that a frame bit cleared by mistake shows up as 0.
  state.flags = 0xFFFFFFFF;
  state.colourWord = 0xFFFFFFFF;
  state.pageWord = 0xFFFFFFFF;
  getViewState(view.layout, state);
  EXPECT_EQ(state.flags & ~0x300000FFu, 0xFFFFFFFF & ~0x300000FFu);
  EXPECT_EQ(state.colourWord, 0xFCFFFFFFu);  // both invert bits off, white
  EXPECT_EQ(state.pageWord & 0xF000F000u, 0xF000F000u);
}

TEST(ViewState, PageAndViewOptionsRoundTrip) {
  struct Case {
    const char* what;
    int32_t pages;
    uint32_t flags;
    uint32_t colourWord;
    uint32_t pageWord;
    int32_t row;              // current row after applying
    int32_t firstPageNumber;  // after applying
    uint32_t pageWordBack;
  };
  // Pages count from 0. In pairs, page 7 is in row 7 / 2 = 3; after a lone first page the rows are
  // 0, 1-2, 3-4, 5-6 and 7-8, so it is in row 4; in half pages each page takes two rows, so it
  // starts at row 14. The flags come back equal only because each case's free zoom bits name the
  // same layout as its fit width bits, which zoom 0 copies over them.
  const Case kCases[] = {
      {"page 7", 10, 0x11118049, 0x70FFFFFF, 0x001F0007, 7, 1, 0x001F0007},
      {"page 7 in pairs is the fourth row", 10, 0x2111804A, 0x70FFFFFF, 0x001F0007, 3, 1, 0x001F0007},
      {"page 7 in pairs after a lone first page", 10, 0x211180CA, 0x70FFFFFF, 0x001F0007, 4, 1, 0x001F0007},
      {"page 7 in half pages", 10, 0x01118048, 0x70FFFFFF, 0x001F0007, 14, 1, 0x001F0007},
      {"first page number -5 is stored as 25", 10, 0x11118049, 0x70FFFFFF, 0x00190000, 0, -5, 0x00190000},
      {"the largest first page number", 10, 0x11118049, 0x70FFFFFF, 0x0FFF0000, 0, 4065, 0x0FFF0000},
      {"the smallest first page number", 10, 0x11118049, 0x70FFFFFF, 0x00000000, 0, -30, 0x00000000},
      {"a page past the document shows the last", 10, 0x11118049, 0x70FFFFFF, 0x001F0384, 9, 1, 0x001F0009},
      {"page 4095 of 5000", 5000, 0x11118049, 0x70FFFFFF, 0x001F0FFF, 4095, 1, 0x001F0FFF},
      {"an empty document", 0, 0x11118049, 0x70FFFFFF, 0x001F0007, 0, 1, 0x001F0000},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    View view(c.pages);
    ReaderViewState state = defaults();
    state.flags = c.flags;
    state.pageWord = c.pageWord;
    state.anchorX = 1;  // inside the page, clear of a pair's middle
    applyViewState(view.layout, state);
    EXPECT_EQ(view.rows.currentRow, c.row);
    EXPECT_EQ(view.rows.firstPageNumber, c.firstPageNumber);
    ReaderViewState back = defaults();
    getViewState(view.layout, back);
    EXPECT_EQ(back.pageWord, c.pageWordBack);
    EXPECT_EQ(back.flags, c.flags);
  }
}

TEST(ViewState, FirstPageNumbersOutsideTwelveBitsComeBackChanged) {
  struct Case {
    int32_t number;
    int32_t back;
  };
  // -31 + 30 is -1, whose low twelve bits are 4095, read back as 4065; 4066 + 30 is 4096, whose
  // low twelve bits are 0, read back as -30.
  const Case kCases[] = {{-5, -5}, {-30, -30}, {4065, 4065}, {-31, 4065}, {4066, -30}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.number);
    View view(3);
    view.rows.firstPageNumber = c.number;
    ReaderViewState state = defaults();
    getViewState(view.layout, state);
    // A second view, so the number can reach it only through the page word.
    View again(3);
    applyViewState(again.layout, state);
    EXPECT_EQ(again.rows.firstPageNumber, c.back);
  }
}

TEST(ViewState, PagesPastTwelveBitsAreStoredAsTheLastStorablePage) {
  View view(5000);
  view.rows.currentRow = 4500;
  ReaderViewState state = defaults();
  getViewState(view.layout, state);
  EXPECT_EQ(state.pageWord & 0xFFFu, 0xFFFu);
  View again(5000);
  EXPECT_EQ(applyViewState(again.layout, state), 4095);
  EXPECT_EQ(again.rows.currentRow, 4095);  // not 4500 mod 4096
}

TEST(ViewState, GapsFollowTheScaleOnlyWhenOn) {
  struct Case {
    const char* what;
    uint32_t flags;
    float scale;
    int32_t gap;
    float newScale;
    int32_t newGap;
  };
  // The gap is ten times the scale in whole pixels: 1.5 gives 15 and 2 gives 20. The last case has
  // bit 0x40 clear, and its gap must stay 0 when the scale changes.
  const Case kCases[] = {
      {"gaps on at scale 1.5", 0x11118049, 1.5f, 15, 2, 20},
      {"gaps on at scale 1", 0x11118049, 1, 10, 1.5f, 15},
      {"gaps off", 0x11118009, 1.5f, 0, 2, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    View view(2, c.scale);
    ReaderViewState state = defaults();
    state.flags = c.flags;
    applyViewState(view.layout, state);
    EXPECT_EQ(view.layout.pageGap, c.gap);
    view.layout.setScale(c.newScale);
    EXPECT_EQ(view.layout.pageGap, c.newGap);
    ReaderViewState back;
    // The gap bit is worked out from the gap being above 0, so this also checks the gap setScale
    // left.
    getViewState(view.layout, back);
    EXPECT_EQ(back.flags & 0x40u, c.flags & 0x40u);
  }
}

TEST(ViewState, ColoursRotationAndFirstPageAloneRoundTrip) {
  View view(3);
  ReaderViewState state = defaults();
  state.flags = 0x211180BA;       // pairs, rotation 3, first page alone, no gaps
  state.colourWord = 0x53123456;  // both inversions, the frame's emphasis bits
  applyViewState(view.layout, state);
  EXPECT_EQ(view.rows.rotation, 3);
  EXPECT_EQ(view.rows.firstPageAlone, 1);
  EXPECT_EQ(view.rows.backgroundColor, 0x123456);
  EXPECT_EQ(view.rows.invertBrightness, 1);
  EXPECT_EQ(view.rows.invertColor, 1);
  // Stops the test if there are no rows, since the next lines read the first one. With pairs and a
  // lone first page that row starts at page -1, and rotation 3 swaps the 612 by 792 sides.
  ASSERT_FALSE(view.rows.rowList.empty());
  EXPECT_EQ(view.rows.rowList[0].page, -1.0f);  // the rows were rebuilt for the stored options
  EXPECT_EQ(view.rows.rowList[0].height, 612);   // turned

  ReaderViewState back = defaults();
  // Just the frame's bits, so the colour and both invert bits must come from getViewState.
  back.colourWord = 0x50000000;
  getViewState(view.layout, back);
  EXPECT_EQ(back.flags, state.flags);
  EXPECT_EQ(back.colourWord, 0x53123456u);
}

TEST(ViewState, AnchorIsStoredPageRelative) {
  // Two pages side by side, the second of them current: its stored anchor is measured
  // from its own left edge and comes back row-relative.
  View view(4);
  ReaderViewState state = defaults();
  state.flags = 0x2111804A;  // pairs at fit width
  state.pageWord = 0x001F0003;
  state.anchorX = 100;
  state.anchorY = 50;
  applyViewState(view.layout, state);
  EXPECT_EQ(view.rows.currentRow, 1);
  // Page 3 is the second page of its row and starts one page width, 612, in. The gap is on but
  // adds nothing to the anchor.
  EXPECT_FLOAT_EQ(view.layout.anchorX, 612 + 100);
  EXPECT_FLOAT_EQ(view.layout.anchorY, 50);
  ReaderViewState back = defaults();
  getViewState(view.layout, back);
  EXPECT_EQ(back.pageWord & 0xFFFu, 3u);
  EXPECT_FLOAT_EQ(back.anchorX, 100);
  EXPECT_FLOAT_EQ(back.anchorY, 50);
}

TEST(ViewState, StoredFloatsThatMakeNoSenseAreMended) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    float zoom, anchorX, anchorY;
    float zoomBack, anchorXBack, anchorYBack;
  };
  // A free zoom is bounded: 1e30 comes down to 10000, and 1e-9 goes up to 80 / 612, about 0.13, on
  // these pages. Zoom 0 and -1 select the two fits and must pass through unbounded.
  const Case kCases[] = {
      {"zoom not a number fits the width", NAN, 10, 20, 0, 10 + 0, 20},
      {"infinite anchors", 0, inf, -inf, 0, 0, 0},
      {"zoom beyond the largest", 1e30f, 0, 0, 10000, 0, 0},
      {"zoom below the smallest", 1e-9f, 0, 0, 80.0f / 612, 0, 0},
      {"fit page stays", -1, 0, 0, -1, 0, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    View view(2);
    ReaderViewState state = defaults();
    state.zoom = c.zoom;
    state.anchorX = c.anchorX;
    state.anchorY = c.anchorY;
    applyViewState(view.layout, state);
    // A NaN that got through would fail these checks, since it compares equal to nothing.
    EXPECT_FLOAT_EQ(view.rows.zoom, c.zoomBack);
    EXPECT_FLOAT_EQ(view.layout.anchorX, c.anchorXBack);
    EXPECT_FLOAT_EQ(view.layout.anchorY, c.anchorYBack);
  }
}

}  // namespace
}  // namespace reader::model
