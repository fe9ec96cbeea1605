/*
 * Checks the row model through tables of cases: the rows of each layout, the layout a zoom mode
 * selects, moves of the current row and the fit of a page into a cell. Most tests set the public
 * fields directly and then call one method. RecordingRows overrides the hooks, so a test can also
 * tell whether and how often they ran.
 */
#include "reader/model/RowModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace reader::model {
namespace {

// Letter portrait, A4 landscape, a small portrait page.
const std::vector<PageSize> kThreePages = {{612, 792}, {842, 595}, {300, 400}};

// Records what the grid would be told.
class RecordingRows : public RowModel {
 public:
  int rebuilt = 0;
  int rowChanges = 0;
  std::vector<int32_t> selected;

 protected:
  void rowsRebuilt() override { ++rebuilt; }
  void currentRowChanged() override { ++rowChanges; }
  // Only records the row. The model has already changed currentRow by the time this runs.
  void selectRow(int32_t row) override { selected.push_back(row); }
};

TEST(RowModel, BuildsTheRowsOfEveryLayout) {
  struct Case {
    const char* what;
    std::vector<PageSize> pages;
    int32_t layout;
    int32_t rotation;
    int32_t firstPageAlone;
    std::vector<RowInfo> rows;
    float widestRow;
  };
  // Each top is the sum of the heights above it, as in 792 + 595 = 1387. A pair is as wide as both
  // pages, 612 + 842 = 1454, and as high as the taller one. Rotation 3 swaps the sides first, so
  // the turned pair is 595 + 400 = 995 wide.
  const Case kCases[] = {
      {"single", kThreePages, kSinglePage, 0, 0, {{0, 792, 0}, {1, 595, 792}, {2, 400, 1387}}, 842},
      {"single turned", kThreePages, kSinglePage, 1, 0, {{0, 612, 0}, {1, 842, 612}, {2, 300, 1454}}, 792},
      {"single upside down keeps sizes", kThreePages, kSinglePage, 2, 0,
       {{0, 792, 0}, {1, 595, 792}, {2, 400, 1387}}, 842},
      {"half pages",
       kThreePages,
       kHalfPage,
       0,
       0,
       {{0, 792, 0}, {0.5f, 792, 792}, {1, 595, 1584}, {1.5f, 595, 2179}, {2, 400, 2774}, {2.5f, 400, 3174}},
       421},
      {"pairs, last page alone", kThreePages, kTwoPages, 0, 0, {{0, 792, 0}, {2, 400, 792}}, 1454},
      {"first page alone, then a pair", kThreePages, kTwoPages, 0, 1, {{-1, 792, 0}, {1, 595, 792}}, 1142},
      {"first page alone, turned", kThreePages, kTwoPages, 3, 1, {{-1, 612, 0}, {1, 842, 612}}, 995},
      {"one page in pairs", {{612, 792}}, kTwoPages, 0, 0, {{0, 792, 0}}, 612},
      {"one page alone", {{612, 792}}, kTwoPages, 0, 1, {{-1, 792, 0}}, 612},
      {"no pages", {}, kTwoPages, 0, 1, {}, 0},
      {"zero-height pages", {{100, 0}, {200, 0}}, kSinglePage, 0, 0, {{0, 0, 0}, {1, 0, 0}}, 200},
      {"sizes that are no numbers take no room", {{NAN, -5}, {INFINITY, 100}}, kSinglePage, 0, 0,
       {{0, 0, 0}, {1, 100, 0}}, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    RecordingRows rows;
    rows.pageSizes = c.pages;
    // zoom stays at its default 0, so the fit-width layout is the one buildRows uses.
    rows.fitWidthLayout = c.layout;
    rows.rotation = c.rotation;
    rows.firstPageAlone = c.firstPageAlone;
    rows.rowList = {{7, 7, 7}};  // whatever was there goes
    rows.buildRows();
    // Exact comparison works here because floats hold these whole numbers without rounding.
    EXPECT_EQ(rows.widestRow, c.widestRow);
    // Stops the case on a wrong count, as the loop below indexes both lists.
    ASSERT_EQ(rows.rowList.size(), c.rows.size());
    for (size_t i = 0; i < c.rows.size(); ++i) {
      EXPECT_EQ(rows.rowList[i].page, c.rows[i].page) << "row " << i;
      EXPECT_EQ(rows.rowList[i].height, c.rows[i].height) << "row " << i;
      EXPECT_EQ(rows.rowList[i].top, c.rows[i].top) << "row " << i;
    }
    EXPECT_EQ(rows.rebuilt, 1);
  }
}

TEST(RowModel, OnlyTheTwoPageLayoutClampsTheCurrentRow) {
  RowModel rows;
  rows.pageSizes = kThreePages;
  // Past the three rows of the single-page layout, which leaves it alone.
  rows.currentRow = 5;
  rows.buildRows();
  EXPECT_EQ(rows.currentRow, 5);  // the page view converts it when it switches layouts
  // Three pages make two pair rows, so 5 is cut to index 1.
  rows.fitWidthLayout = kTwoPages;
  rows.buildRows();
  EXPECT_EQ(rows.currentRow, 1);
  rows.pageSizes.clear();
  rows.buildRows();
  EXPECT_EQ(rows.currentRow, 0);
}

TEST(RowModel, ZoomModesChooseTheLayout) {
  RowModel rows;
  rows.fitWidthLayout = kSinglePage;
  rows.fitPageLayout = kTwoPages;
  // Differs from both fit layouts, so the checks can tell which field currentLayout returned.
  rows.zoomLayout = kHalfPage;
  EXPECT_EQ(rows.currentLayout(), kSinglePage);  // zoom 0 fits the width
  rows.setZoom(2.0f);
  EXPECT_EQ(rows.currentLayout(), kHalfPage);  // a free zoom keeps its own layout
  rows.setZoom(-1.0f);
  EXPECT_EQ(rows.currentLayout(), kTwoPages);
  rows.setZoom(1.5f);
  EXPECT_EQ(rows.currentLayout(), kTwoPages);  // carried over from fit page
  // Passing through fit width replaces the carried layout, even though no rows are built in
  // between.
  rows.setZoom(0);
  rows.setZoom(3.0f);
  EXPECT_EQ(rows.currentLayout(), kSinglePage);  // carried over from fit width
}

TEST(RowModel, MovingTheCurrentRowStaysInTheDocument) {
  struct Case {
    const char* what;
    int32_t pages;
    int32_t from;
    int32_t delta;
    int32_t to;
    bool selects;
  };
  // The last row is pages - 1, since the default layout gives one row per page. 2 + 0x7FFFFFFF
  // doesn't fit in 32 bits; summed in 64 bits it is clamped back to row 2, so nothing moves and no
  // hook runs.
  const Case kCases[] = {
      {"page down", 3, 0, 1, 1, true},
      {"page up at the top", 3, 0, -1, 0, false},
      {"page down at the end", 3, 2, 1, 2, false},
      {"end", 100000, 5, 0x3FFFFFFF, 99999, true},
      {"home", 100000, 99999, -0x3FFFFFFF, 0, true},
      {"a delta that would overflow", 3, 2, 0x7FFFFFFF, 2, false},
      {"no rows", 0, 0, 1, 0, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    RecordingRows rows;
    rows.pageSizes.assign(static_cast<size_t>(c.pages), PageSize{612, 792});
    rows.buildRows();
    // Set after the build and without setCurrentRow, so the counters below see only the hooks of
    // the move.
    rows.currentRow = c.from;
    rows.moveCurrentRow(c.delta);
    EXPECT_EQ(rows.currentRow, c.to);
    EXPECT_EQ(rows.rowChanges, c.selects ? 1 : 0);
    EXPECT_EQ(rows.selected, c.selects ? std::vector<int32_t>{c.to} : std::vector<int32_t>{});
  }
}

TEST(RowModel, FitBoxFitsTheLongerSide) {
  struct Case {
    const char* what;
    int32_t cellW, cellH;
    float width, height;
    int32_t rotation;
    RowModel::Fit fit;
  };
  // Turned, 612 x 792 becomes 792 x 612 with aspect 0.77; the 100 x 200 cell is relatively taller,
  // so the width limits: 100 wide, 77 high, zoom 100/792. Equal aspects take the height branch,
  // which gives the square the same result.
  const Case kCases[] = {
      {"tall page in a wide cell fits the height", 200, 100, 612, 792, 0, {77, 100, 100.0f / 792}},
      {"wide page in a tall cell fits the width", 100, 200, 842, 595, 0, {100, 70, 100.0f / 842}},
      {"turned, the tall page is wide", 100, 200, 612, 792, 1, {100, 77, 100.0f / 792}},
      {"square content in a square cell", 50, 50, 10, 10, 0, {50, 50, 5}},
      {"page without width", 100, 100, 0, 792, 0, {0, 0, 0}},
      {"page without height", 100, 100, 612, 0, 0, {0, 0, 0}},
      {"cell without width", 0, 100, 612, 792, 0, {0, 0, 0}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const RowModel::Fit fit = RowModel::fitBox(c.cellW, c.cellH, c.width, c.height, c.rotation);
    EXPECT_EQ(fit.width, c.fit.width);
    EXPECT_EQ(fit.height, c.fit.height);
    // The pixel sizes must match exactly, while the zoom may differ by float rounding.
    EXPECT_FLOAT_EQ(fit.zoom, c.fit.zoom);
  }
}

}  // namespace
}  // namespace reader::model
