/*
 * Checks PageLayout's zoom, placement, rectangles and conversions against worked numbers, mainly
 * in tables of cases named through SCOPED_TRACE. Document builds a row model that the layout only
 * refers to, so it is declared first and outlives the layout. TestLayout stands in where a test
 * needs to count motion steps or set an overscroll; other tests use PageLayout itself, whose hooks
 * do nothing. Pixel results are compared exactly, since truncation to whole pixels is part of what
 * is checked, while computed zooms and page units mostly allow for float rounding.
 */
#include "reader/model/PageLayout.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

namespace reader::model {
namespace {

// In page units. Side by side, kLetter and kA4Wide make a row 612 + 842 = 1454 wide with its
// centre line at 727, numbers that many expected values below build on.
const PageSize kLetter = {612, 792};
const PageSize kA4Wide = {842, 595};
// Narrower than half of the two-page rows used here, so when it stands alone it touches the centre
// line.
const PageSize kSmall = {300, 400};

// The rows of pages in a layout (first page alone for the two-page layout when asked).
struct Document {
  // The three layouts get the same value, so a test can choose the zoom selector afterwards
  // without choosing another layout.
  explicit Document(std::vector<PageSize> pages, int32_t layout = kSinglePage, int32_t firstPageAlone = 0) {
    rows.pageSizes = std::move(pages);
    rows.fitWidthLayout = layout;
    rows.fitPageLayout = layout;
    rows.zoomLayout = layout;
    rows.firstPageAlone = firstPageAlone;
    // Comes last, because the rows are built from the sizes and layouts set above.
    rows.buildRows();
  }
  RowModel rows;
};

// A page view whose motion is recorded and whose overscroll is set by the test.
class TestLayout : public PageLayout {
 public:
  using PageLayout::PageLayout;
  // Counts the calls of motionStep, which computeZoom makes only when it is given an origin.
  int motionSteps = 0;
  // Returned as they are by the overscroll hooks, so a test sees what computeZoom itself does with
  // them.
  int32_t hOver = 0;
  int32_t vOver = 0;

 protected:
  void motionStep(float) override { ++motionSteps; }
  int32_t horizontalOverscroll(int32_t, int32_t, const Rect&, float) override { return hOver; }
  int32_t verticalOverscroll(int32_t, const Rect&, float) override { return vOver; }
};

TEST(PageLayout, FitWidthFillsTheClientLessBothGaps) {
  Document doc({kLetter, kLetter});
  TestLayout layout(doc.rows);
  const Rect client{0, 0, 1000, 800};
  Point origin;
  const float zoom = layout.computeZoom(&client, &origin);
  // The two gaps of 10 leave 980 of the 1000 pixels, and 0.9 is added before dividing by the row's
  // width.
  EXPECT_FLOAT_EQ(zoom, 980.9f / 612);
  EXPECT_EQ(static_cast<int>(612 * zoom), 980);  // the row area is exactly the space left
  // The x is (1000 - 980) / 2; the y is half the client's height, because anchorY 0 puts the row's
  // top at the centre.
  EXPECT_EQ(origin, (Point{10, 400}));
  EXPECT_EQ(layout.motionSteps, 1);
  layout.computeZoom(&client, nullptr);
  EXPECT_EQ(layout.motionSteps, 1) << "only placing the row moves a running motion";
}

TEST(PageLayout, FitPageCentresTheWholeRowEitherWay) {
  struct Case {
    const char* what;
    std::vector<PageSize> pages;
    int32_t layout;
    Rect client;
    float zoom;
    Point origin;
  };
  // In the first case the zoomed row is 448 x 580, which leaves (1000 - 448) / 2 = 276 and (600 -
  // 580) / 2 = 10. In the second it is 580 x 375, which leaves 10 and 625 / 2, truncated to 312.
  const Case kCases[] = {
      {"tall page, wide window: height fits", {kLetter}, kSinglePage, {0, 0, 1000, 600}, 580.9f / 792, {276, 10}},
      {"wide pair, tall window: width fits", {kLetter, kLetter}, kTwoPages, {0, 0, 600, 1000}, 580.9f / 1224,
       {10, 312}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Document doc(c.pages, c.layout);
    // A negative selector asks for fit page.
    doc.rows.zoom = -1;
    TestLayout layout(doc.rows);
    // Neither the anchor nor an overscroll moves a fitted page.
    layout.anchorX = 300;
    layout.anchorY = 500;
    layout.hOver = 40;
    layout.vOver = 40;
    Point origin;
    EXPECT_FLOAT_EQ(layout.computeZoom(&c.client, &origin), c.zoom);
    EXPECT_EQ(origin, c.origin);
  }
}

TEST(PageLayout, FreeZoomFollowsTheAnchorOnlyWhenWiderThanTheWindow) {
  Document doc({kLetter, kLetter});
  TestLayout layout(doc.rows);
  const Rect client{0, 0, 1000, 800};
  layout.anchorX = 306;
  layout.anchorY = 100;
  Point origin;

  doc.rows.scale = 1.5f;  // 918 pixels wide: narrower than 980, centred
  doc.rows.zoom = 1;
  EXPECT_FLOAT_EQ(layout.computeZoom(&client, &origin), 1.5f);
  // Sideways the row is centred, (1000 - 918) / 2 = 41, so anchorX has no effect; vertically the
  // anchor still counts, 400 - 100 * 1.5 = 250.
  EXPECT_EQ(origin, (Point{41, 250}));

  doc.rows.scale = 1;
  doc.rows.zoom = 2;  // 1224 pixels wide: the anchor's point stands at the centre
  layout.computeZoom(&client, &origin);
  // The anchor lies 306 * 2 = 612 pixels into the row and 100 * 2 = 200 below its top, both taken
  // from the window's centre at (500, 400).
  EXPECT_EQ(origin, (Point{500 - 612, 200}));

  layout.hOver = 40;  // half of an overscroll shows
  layout.vOver = -30;
  layout.computeZoom(&client, &origin);
  // Half of 40 moves x by 20, and half of -30 moves y from 200 to 185.
  EXPECT_EQ(origin, (Point{500 - 612 + 20, 185}));
}

TEST(PageLayout, DocumentExtentSpansOneGapBeyondTheRows) {
  Document doc({kLetter, kLetter, kLetter});
  PageLayout layout(doc.rows);
  doc.rows.currentRow = 1;
  const DocumentExtent extent = layout.documentExtent(100, 0.5f);
  // Above the current row stand one row of 792 * 0.5 = 396 pixels and two gaps: the one between
  // the rows and the one over the first.
  EXPECT_EQ(extent.top, 100 - (396 + 20));
  // Below its top come the current row and the last one, 396 pixels each, and again two gaps.
  EXPECT_EQ(extent.bottom, 100 + (792 + 20));
}

TEST(PageLayout, PageRectanglesOfARow) {
  const Rect client{0, 0, 2000, 1000};
  struct Case {
    const char* what;
    std::vector<PageSize> pages;
    int32_t layout;
    int32_t firstPageAlone;
    int32_t page;  // the row's first page
    Rect clientRect;
    int32_t x, y;
    Rect left, right;
    int32_t visible;  // bit 1 left (or the only) page, bit 2 right page
  };
  // The first case centres 612 in the widest 842: 10 + 230 / 2 = 125. The two rows above the
  // window differ by one pixel: with its bottom edge on the client's top edge a page is not
  // visible, with one pixel row inside it is. Rows outside the window still expect their full
  // rectangles; only the page that does not exist expects an empty one.
  const Case kCases[] = {
      {"single page centred in the widest row", {kLetter, kA4Wide}, kSinglePage, 0, 0, client, 10, 20,
       {125, 20, 737, 812}, {}, 1},
      {"widest page fills the row", {kLetter, kA4Wide}, kSinglePage, 0, 1, client, 10, 20, {10, 20, 852, 615}, {}, 1},
      {"row below the window", {kLetter}, kSinglePage, 0, 0, client, 10, 1000, {10, 1000, 622, 1792}, {}, 0},
      {"row right of the window", {kLetter}, kSinglePage, 0, 0, client, 2000, 0, {2000, 0, 2612, 792}, {}, 0},
      {"row above the window", {kLetter}, kSinglePage, 0, 0, client, 0, -792, {0, -792, 612, 0}, {}, 0},
      {"row partly above", {kLetter}, kSinglePage, 0, 0, client, 0, -791, {0, -791, 612, 1}, {}, 1},
      {"no such page", {kLetter}, kSinglePage, 0, 1, client, 0, 0, {}, {}, 0},
      {"half page: the shown half's width", {kLetter, kA4Wide}, kHalfPage, 0, 0, client, 10, 20,
       {10 + (421 - 306) / 2, 20, 10 + (421 - 306) / 2 + 306, 812}, {}, 1},
      {"pair, each page centred vertically", {kLetter, kA4Wide}, kTwoPages, 0, 0, client, 10, 20,
       {10, 20, 622, 812}, {622, 118, 1464, 713}, 3},
      {"pair cut by the window's right edge", {kLetter, kA4Wide}, kTwoPages, 0, 0, {0, 0, 600, 1000}, 10, 20,
       {10, 20, 622, 812}, {622, 118, 1464, 713}, 1},
      {"last page alone ends at the centre line", {kLetter, kA4Wide, kSmall}, kTwoPages, 0, 2, client, 10, 20,
       {437, 20, 737, 420}, {}, 1},
      {"wide first page alone is right-aligned", {kLetter, kA4Wide, kSmall}, kTwoPages, 1, -1, client, 10, 20, {},
       {540, 20, 1152, 812}, 2},
      {"narrow first page alone starts at the centre line", {kSmall, kA4Wide, kLetter}, kTwoPages, 1, -1, client, 10,
       20, {}, {737, 20, 1037, 420}, 2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Document doc(c.pages, c.layout, c.firstPageAlone);
    PageLayout layout(doc.rows);
    Rect left, right;
    int32_t visible;
    if (c.layout == kTwoPages) {
      // Finds the row whose height pagePairRects needs. The lone first page, -1, is in row 0; with
      // it alone, page 1 starts row (1 + 1) / 2 = 1, and without it page 2 starts row 2 / 2 = 1.
      const size_t row = c.page < 0 ? 0 : static_cast<size_t>((c.page + c.firstPageAlone) / 2);
      visible = layout.pagePairRects(c.page, left, right, c.clientRect, c.x, c.y, 1.0f, doc.rows.rowList[row].height);
    } else if (c.layout == kHalfPage) {
      visible = layout.halfPageRect(c.page, left, c.clientRect, c.x, c.y, 1.0f) ? 1 : 0;
    } else {
      visible = layout.singlePageRect(c.page, left, c.clientRect, c.x, c.y, 1.0f) ? 1 : 0;
    }
    EXPECT_EQ(visible, c.visible);
    EXPECT_EQ(left, c.left);
    // For single and half pages nothing writes to right, so the expected rectangle is the empty
    // default.
    EXPECT_EQ(right, c.right);
  }
}

TEST(PageLayout, RenderRectCoversTheVisiblePartInWholeTiles) {
  struct Case {
    const char* what;
    float scale;
    Rect page, client, expected;
  };
  // A 1000 x 800 client at scale 1 has tiles of 200 from both rules. Scale 2 makes them 400, and
  // 500 / 400 - 0.5 floors to 0, so rendering starts at the page's corner. A 2000 x 1600 client
  // also has tiles of 400, this time from its quarter: 2000 / 400 - 0.5 floors to 4, giving -2000
  // + 1600 = -400. The last case relies on the minimum tile of 1.
  const Case kCases[] = {
      {"page inside the client is itself", 1, {100, 100, 300, 400}, {0, 0, 1000, 800}, {100, 100, 300, 400}},
      {"page larger than the client: half a tile around, cut at the client", 1, {-500, -300, 1500, 2000},
       {0, 0, 1000, 800}, {-100, -100, 1000, 800}},
      {"the tiles' edges stay on the page's grid", 1, {-530, -330, 1470, 1970}, {0, 0, 1000, 800},
       {-130, -130, 1000, 800}},
      {"larger tiles at a high DPI scale", 2, {-500, -300, 1500, 2000}, {0, 0, 1000, 800}, {-500, -300, 1000, 800}},
      {"page past the client's right edge, cut at the page below", 1, {600, 100, 1600, 500}, {0, 0, 1000, 800},
       {600, 100, 1000, 500}},
      {"a quarter of a large client is the tile", 1, {-2000, -2000, 4000, 4000}, {0, 0, 2000, 1600},
       {-400, -400, 2000, 1600}},
      {"one-pixel client without a scale", 0, {0, 0, 10, 10}, {0, 0, 1, 1}, {0, 0, 1, 1}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // No pages are needed, because renderRect reads nothing from the model but the scale.
    RowModel rows;
    rows.scale = c.scale;
    PageLayout layout(rows);
    EXPECT_EQ(layout.renderRect(c.page, c.client), c.expected);
  }
}

TEST(PageLayout, NormalizeRowOffsetKeepsYInsideItsRow) {
  struct Case {
    const char* what;
    int32_t pages;
    PageSize size;
    int32_t gap;
    float zoom;
    int32_t row;
    float y;
    int32_t toRow;
    float toY;
  };
  // A letter row with its gap spans 802 units at zoom 1 and 812 at zoom 0.5, where the 10-pixel
  // gap counts as 20 units. From row 2, -1700 + 2 * 802 gives -96 in row 0. The long walks use
  // whole numbers that a float holds exactly, so no rounding builds up. Rows of height 0 without
  // gaps take nothing off y, and the walk ends only because the rows do.
  const Case kCases[] = {
      {"up into the row above", 3, kLetter, 10, 1, 1, -5, 0, 797},
      {"before the first row stays negative", 3, kLetter, 10, 1, 0, -5, 0, -5},
      {"the gap belongs to the row", 3, kLetter, 10, 1, 0, 801.5f, 0, 801.5f},
      {"past the gap is the next row", 3, kLetter, 10, 1, 0, 802, 1, 0},
      {"the gap counts in page units", 3, kLetter, 10, 0.5f, 0, 812, 1, 0},
      {"beyond the document stops at the last row", 3, kLetter, 10, 1, 0, 100000, 2, 100000 - 1604},
      {"several rows up", 3, kLetter, 10, 1, 2, -1700, 0, -96},
      {"a row past the end starts from the last", 3, kLetter, 10, 1, 7, 0, 2, 0},
      {"100,000 pages walked to the end", 100000, {612, 10}, 10, 1, 0, 3e6f, 99999, 3e6f - 99999 * 20.0f},
      {"zero-height rows without gaps", 100000, {612, 0}, 0, 1, 0, 5, 99999, 5},
      {"zero-height rows with gaps", 100000, {612, 0}, 10, 1, 0, 999995, 99999, 5},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Document doc(std::vector<PageSize>(static_cast<size_t>(c.pages), c.size));
    PageLayout layout(doc.rows);
    // Set on the layout directly, since the gap is a field of PageLayout and not of the row model.
    layout.pageGap = c.gap;
    int32_t row = c.row;
    float y = c.y;
    layout.normalizeRowOffset(row, y, c.zoom);
    EXPECT_EQ(row, c.toRow);
    EXPECT_FLOAT_EQ(y, c.toY);
  }
}

TEST(PageLayout, ClientPointsAndRowPointsConvertBothWays) {
  // Free zoom 1 in a 1000 x 800 window: the 612-wide rows start at x 194; the current row
  // 1 has its top at the centre (anchor 0), row 0 one row and gap above, row 2 below.
  Document doc({kLetter, kLetter, kLetter});
  doc.rows.zoom = 1;
  doc.rows.currentRow = 1;
  PageLayout layout(doc.rows);
  layout.setClient({0, 0, 1000, 800});
  struct Case {
    const char* what;
    Point point;
    int32_t row;
    float x, y;
  };
  // Row 0 has its top at 400 - 802 = -402 and row 2 at 400 + 802 = 1202. So client y 399 is 801
  // units into row 0, inside its gap, and y 5000 is 3798 into the last row. Points outside the
  // document or left of the rows keep their distance and are not clamped.
  const Case kCases[] = {
      {"inside the current row", {294, 450}, 1, 100, 50},
      {"in the gap below the row above", {194, 399}, 0, 0, 801},
      {"in the gap below the current row", {194, 1201}, 1, 0, 801},
      {"top of the next row", {194, 1202}, 2, 0, 0},
      {"below the last row", {194, 5000}, 2, 0, 3798},
      {"above the first row", {194, -2000}, 0, 0, -1598},
      {"left of the rows", {0, 400}, 1, -194, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // A null client makes both conversions use the one given to setClient.
    const RowPoint at = layout.clientToRowPoint(nullptr, c.point);
    EXPECT_EQ(at.row, c.row);
    EXPECT_FLOAT_EQ(at.x, c.x);
    EXPECT_FLOAT_EQ(at.y, c.y);
    // The way back is exact because at zoom 1 one unit is one pixel and truncation loses nothing.
    EXPECT_EQ(layout.rowPointToClient(nullptr, at.row, at.x, at.y), c.point);
  }
}

TEST(PageLayout, ConversionsOnAHundredThousandPages) {
  Document doc(std::vector<PageSize>(100000, kLetter));
  doc.rows.currentRow = 50000;
  PageLayout layout(doc.rows);
  const Rect client{0, 0, 1000, 800};
  layout.anchorY = 396;  // the row's middle at the window's centre
  Point origin;
  const float zoom = layout.computeZoom(&client, &origin);
  // The same sum as rowStep: 792 units at a zoom of about 1.603 truncate to 1269 pixels, and the
  // gap makes it 1279.
  const int32_t rowPixels = static_cast<int32_t>(792 * zoom) + layout.pageGap;
  // One pixel above the current row's top lies in the gap of the row before it.
  EXPECT_EQ(layout.clientToRowPoint(&client, {500, origin.y - 1}).row, 49999);
  EXPECT_EQ(layout.clientToRowPoint(&client, {500, origin.y + rowPixels}).row, 50001);
  EXPECT_EQ(layout.rowPointToClient(&client, 50001, 0, 0).y, origin.y + rowPixels);
  // The most extreme points walk to the ends of the document, some 64 million pixels away, and
  // have to stop at the last and the first row.
  EXPECT_EQ(layout.clientToRowPoint(&client, {500, INT_MAX}).row, 99999);
  EXPECT_EQ(layout.clientToRowPoint(&client, {500, INT_MIN}).row, 0);
}

TEST(PageLayout, APaintWalksOnlyTheRowsInView) {
  struct Case {
    const char* what;
    int32_t pages;
    float selector;
    int32_t current;
    float anchorY;
    int32_t first, last;
  };
  // At fit width a row steps 1279 pixels. Anchor 396 puts its top at 400 - 634 = -234 and the next
  // row at 1045, out of view; anchor 700 gives -721 and 558, so two rows show. At zoom 0.1 the
  // step is 89: four steps down from 400 reach 756, still above 800, and five steps up reach -45,
  // which covers the client's top.
  const Case kCases[] = {
      // Fit width: each row is taller than the window.
      {"the middle of 100,000 pages", 100000, 0, 50000, 396, 50000, 50000},
      {"a row's end and the next row's top", 100000, 0, 50000, 700, 50000, 50001},
      // Free zoom 0.1: rows 79 pixels and a gap, the current row's top at the centre.
      {"small pages", 100000, 0.1f, 50000, 0, 49995, 50004},
      {"at the first page", 100000, 0.1f, 0, 0, 0, 4},
      {"at the last page", 100000, 0.1f, 99999, 0, 99994, 99999},
      {"one page", 1, 0.1f, 0, 0, 0, 0},
      {"no pages", 0, 0, 0, 0, 0, -1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Document doc(std::vector<PageSize>(static_cast<size_t>(c.pages), kLetter));
    doc.rows.zoom = c.selector;
    doc.rows.currentRow = c.current;
    PageLayout layout(doc.rows);
    layout.anchorY = c.anchorY;
    const Rect client{0, 0, 1000, 800};
    Point origin;
    const float zoom = layout.computeZoom(&client, &origin);
    const VisibleRows rows = layout.visibleRows(client, origin, zoom);
    EXPECT_EQ(rows.first, c.first);
    EXPECT_EQ(rows.last, c.last);
    if (c.pages > 0) {
      // rowPointToClient walks the rows with its own loops, so this checks one walk against the
      // other.
      EXPECT_EQ(rows.firstTop, layout.rowPointToClient(&client, rows.first, 0, 0).y);
    }
  }
}

TEST(PageLayout, PagePointsAndRowPointsInEveryLayout) {
  struct Case {
    const char* what;
    std::vector<PageSize> pages;
    int32_t layout;
    int32_t firstPageAlone;
    float page;
    float pageX;
    int32_t row;
    float rowX;
  };
  const std::vector<PageSize> three = {kLetter, kA4Wide, kSmall};
  // The rows of the half layout are 421 wide, so a half of 306 has a margin of 57.5 and one of 150
  // a margin of 135.5. With the letter page alone the widest row is 842 + 300 = 1142; the page is
  // wider than 571 and starts at 1142 - 612 = 530. The narrow first page starts at the centre
  // line, 727.
  const Case kCases[] = {
      {"single: the narrower page is centred", three, kSinglePage, 0, 0, 100, 0, 215},
      {"single: the widest page", three, kSinglePage, 0, 1, 100, 1, 100},
      {"half: left half", three, kHalfPage, 0, 0, 100, 0, 157.5f},
      {"half: small page's left half", three, kHalfPage, 0, 2, 10, 4, 145.5f},
      {"pairs: left page", three, kTwoPages, 0, 0, 300, 0, 300},
      {"pairs: last page alone left of the centre", three, kTwoPages, 0, 2, 10, 1, 437},
      {"first page alone, right-aligned", three, kTwoPages, 1, 0, 10, 0, 540},
      {"first page alone, from the centre line", {kSmall, kA4Wide, kLetter}, kTwoPages, 1, 0, 10, 0, 737},
      {"first page alone, then the left page of a pair", three, kTwoPages, 1, 1, 10, 1, 10},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Document doc(c.pages, c.layout, c.firstPageAlone);
    PageLayout layout(doc.rows);
    // One variable goes both ways: pageToRow turns it into the row's x, and rowToPage has to bring
    // back the page's x.
    float x = c.pageX;
    EXPECT_EQ(layout.pageToRow(c.page, x), c.row);
    EXPECT_FLOAT_EQ(x, c.rowX);
    EXPECT_EQ(layout.rowToPage(c.row, x, false), static_cast<int32_t>(c.page));
    EXPECT_FLOAT_EQ(x, c.pageX);
  }
}

TEST(PageLayout, PointsThatChangePageOnTheWay) {
  struct Case {
    const char* what;
    std::vector<PageSize> pages;
    int32_t layout;
    int32_t firstPageAlone;
    int32_t row;
    float rowX;
    bool clamp;
    int32_t page;
    float pageX;
  };
  const std::vector<PageSize> three = {kLetter, kA4Wide, kSmall};
  const PageSize narrow = {300, 400};
  // A pair 600 wide in rows 1684 wide: 542 of margin each side.
  const std::vector<PageSize> narrowPair = {narrow, narrow, kA4Wide, kA4Wide};
  // In the narrow pair the second page starts at 542 + 300 = 842, so x 843 is 1 unit into it.
  // Unclamped, x 421 in the left half's row gives 421 - 57.5 = 363.5, past the middle at 306.
  // Clamped, x 0 in the right half's row gives 248.5 and is raised to 306, where that half begins.
  const Case kCases[] = {
      {"pair: just right of the left page is the right page", narrowPair, kTwoPages, 0, 0, 843, false, 1, 1},
      {"pair: inside the left page", narrowPair, kTwoPages, 0, 0, 692, false, 0, 150},
      {"pair: on the left page's edge", three, kTwoPages, 0, 0, 612, false, 0, 612},
      {"half: the right half's row gives its page x", three, kHalfPage, 0, 1, 151.5f, false, 0, 400},
      {"half, clamped: into the shown right half", three, kHalfPage, 0, 1, 0, true, 0, 306},
      {"half, clamped: the left half stops short of the middle", three, kHalfPage, 0, 0, 421, true, 0,
       612 * 0.49f},
      {"half, not clamped", three, kHalfPage, 0, 0, 421, false, 0, 363.5f},
      {"no such row", three, kSinglePage, 0, 3, 50, false, 0, 50},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Document doc(c.pages, c.layout, c.firstPageAlone);
    PageLayout layout(doc.rows);
    float x = c.rowX;
    EXPECT_EQ(layout.rowToPage(c.row, x, c.clamp), c.page);
    EXPECT_FLOAT_EQ(x, c.pageX);
  }
}

TEST(PageLayout, PageToRowOfPagesItDoesNotHave) {
  struct Case {
    const char* what;
    float page;
    float x;
  };
  const Case kCases[] = {{"past the last page", 3, 50}, {"negative", -1, 50}, {"not a number", NAN, 50}};
  Document doc({kLetter, kA4Wide, kSmall});
  // Makes the current row differ from 0, so the result shows that a page not found gives row 0 and
  // not the current row.
  doc.rows.currentRow = 2;
  PageLayout layout(doc.rows);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    float x = c.x;
    EXPECT_EQ(layout.pageToRow(c.page, x), 0);
    // x has to come back untouched when there is no such page.
    EXPECT_EQ(x, c.x);
  }
  // A page x past the middle of the page is in the right half's row.
  Document half({kLetter, kLetter}, kHalfPage);
  PageLayout halves(half.rows);
  float x = 400;
  EXPECT_EQ(halves.pageToRow(0, x), 1);
  // Half of the 612-unit page is taken off, and the margin is 0 because the halves fill the row.
  EXPECT_FLOAT_EQ(x, 94 + (306 - 306) * 0.5f);
}

TEST(PageLayout, ExtremeZoomsAndTinyWindowsStayFinite) {
  struct Case {
    const char* what;
    int32_t pages;
    float selector;
    Rect client;
  };
  // The 1 x 1 windows are smaller than the two gaps, so the space left is held at 1 pixel and the
  // zoom stays positive. At selector 10000 the rows above and below add up to far more pixels than
  // an int32_t holds, so the extent depends on clamping. Without pages there is nothing to fit and
  // the zoom is the scale.
  const Case kCases[] = {
      {"1 x 1 window at fit width", 3, 0, {0, 0, 1, 1}},
      {"1 x 1 window at fit page", 3, -1, {0, 0, 1, 1}},
      {"smallest free zoom", 3, 80.0f / 612, {0, 0, 1000, 800}},
      {"largest free zoom on 100,000 pages", 100000, 10000, {0, 0, 1000, 800}},
      {"no pages at fit width", 0, 0, {0, 0, 1000, 800}},
      {"no pages at fit page", 0, -1, {0, 0, 1000, 800}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Document doc(std::vector<PageSize>(static_cast<size_t>(c.pages), kLetter));
    doc.rows.zoom = c.selector;
    doc.rows.currentRow = c.pages / 2;
    PageLayout layout(doc.rows);
    layout.anchorX = 306;
    layout.anchorY = 396;
    Point origin;
    const float zoom = layout.computeZoom(&c.client, &origin);
    EXPECT_TRUE(std::isfinite(zoom) && zoom > 0) << zoom;
    const DocumentExtent extent = layout.documentExtent(origin.y, zoom);
    // Without rows the extent is empty, and both ends equal origin.y.
    EXPECT_LE(extent.top, origin.y);
    EXPECT_GE(extent.bottom, origin.y);
    const RowPoint at = layout.clientToRowPoint(&c.client, {c.client.right - 1, c.client.bottom - 1});
    EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y));
    Rect page;
    // The result is not checked, as the page may lie outside the window; for a document without
    // pages the rectangle stays empty and still passes.
    layout.singlePageRect(0, page, c.client, origin.x, origin.y, zoom);
    EXPECT_LE(page.left, page.right);
    EXPECT_LE(page.top, page.bottom);
  }
}

TEST(PageLayout, ZoomSelectorBounds) {
  Document doc({kLetter});
  PageLayout layout(doc.rows);
  // 0.01 would make the 612-unit row about 6 units wide, below the minimum of 80.
  EXPECT_FLOAT_EQ(layout.boundedZoomSelector(0.01f), 80.0f / 612);
  EXPECT_FLOAT_EQ(layout.boundedZoomSelector(20000), 10000);
  EXPECT_FLOAT_EQ(layout.boundedZoomSelector(2), 2);
  EXPECT_FLOAT_EQ(layout.boundedZoomSelector(-1), -1);  // fit modes are no zoom factor
}

}  // namespace
}  // namespace reader::model
