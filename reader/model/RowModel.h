// The reader's row model: the document as a column of rows (one page, a pair of pages or
// one half of a page, by layout), built from the pages' sizes, plus the zoom selector and
// the layouts chosen for each zoom mode. The page view lays these rows out and scrolls
// through them; the thumbnail grid shows them. UI thread only.
#pragma once

#include <cstdint>
#include <vector>

namespace reader::model {

// A page's size in page units (PDF points) as the page is displayed without the view's
// own rotation.
struct PageSize {
  float width = 0;
  float height = 0;
};

// One row, in page units. page: the page index; in the half-page layout k + 0.5 is the
// right half of page k; in the two-page layout the row holds page and page + 1, and -1
// marks the lone first page (empty left side, page 0 on the right).
struct RowInfo {
  float page = 0;
  float height = 0;
  float top = 0;  // the sum of the heights of the rows before it
};

enum Layout : int32_t { kHalfPage = 0, kSinglePage = 1, kTwoPages = 2 };

class RowModel {
 public:
  virtual ~RowModel() = default;

  // Rebuilds rowList and widestRow from pageSizes in the layout in force.
  void buildRows();
  // The layout of the zoom mode in force: fit page below 0, fit width at 0, free above.
  int32_t currentLayout() const;
  // A fit mode's layout is carried into zoomLayout, so that a later free zoom keeps the
  // layout of the fit mode used last.
  void setZoom(float value);
  void setCurrentRow(int32_t row);
  // Moves by delta rows, clamped to the rows there are; selectRow when it moved.
  void moveCurrentRow(int32_t delta);

  // Page i's size in display orientation (swapped for rotation 1 and 3); 0 x 0 outside
  // the pages, and 0 for a side that is no positive finite number.
  PageSize displaySize(int32_t page) const;
  int32_t pageCount() const { return static_cast<int32_t>(pageSizes.size()); }
  int32_t rowCount() const { return static_cast<int32_t>(rowList.size()); }
  // currentRow limited to an index of rowList (0 without rows).
  int32_t currentRowIndex() const;

  // Fits content of width x height (unrotated; swapped for rotation 1 and 3) into cell:
  // the fitted size in pixels and the zoom that gives it. Content without area gives
  // 0 x 0 at zoom 0.
  struct Fit {
    int32_t width = 0;
    int32_t height = 0;
    float zoom = 0;
  };
  static Fit fitBox(int32_t cellWidth, int32_t cellHeight, float width, float height, int32_t rotation);

  // The fields the page view and the grid read and write directly.
  float scale = 1.0f;  // DPI scale (monitor DPI / 96)
  float widestRow = 0;
  std::vector<RowInfo> rowList;
  std::vector<PageSize> pageSizes;  // the document's pages, set when it opens
  float zoom = 0;                   // the zoom selector
  int32_t zoomLayout = kSinglePage;
  int32_t fitWidthLayout = kSinglePage;
  int32_t fitPageLayout = kTwoPages;
  int32_t rotation = 0;  // quarter turns, 0..3
  int32_t firstPageAlone = 0;
  int32_t firstPageNumber = 1;
  int32_t invertBrightness = 0;
  int32_t invertColor = 0;
  int32_t backgroundColor = 0xFFFFFF;  // 0x00RRGGBB
  int32_t currentRow = 0;

 protected:
  // The grid's reactions: the rows were rebuilt; the current row was set from outside.
  virtual void rowsRebuilt() {}
  virtual void currentRowChanged() {}
  // Shows the row in the page view (which clamps it itself).
  virtual void selectRow(int32_t row) { (void)row; }
};

}  // namespace reader::model
