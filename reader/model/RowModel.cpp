/*
 * Builds the column of rows from the page sizes and tracks the zoom mode and the current row.
 * buildRows takes the layout from currentLayout and turned, cleaned sizes from displaySize, then
 * stacks the rows by a running top. Derived classes learn of changes through virtual hooks, which
 * run after the fields are set.
 */
#include "reader/model/RowModel.h"

#include <algorithm>
#include <limits>

#include "reader/model/PixelMath.h"

namespace reader::model {

void RowModel::buildRows() {
  widestRow = 0;
  // Swapping with an empty vector also frees the old storage, which clear() would keep.
  std::vector<RowInfo>().swap(rowList);
  const int32_t count = pageCount();
  float top = 0;
  switch (currentLayout()) {
    case kHalfPage:
      rowList.reserve(static_cast<size_t>(count) * 2);
      for (int32_t i = 0; i < count; ++i) {
        const PageSize size = displaySize(i);
        rowList.push_back({static_cast<float>(i), size.height, top});
        top += size.height;
        // Both halves keep the full page height and only the width is halved: a 612 x 792 page
        // gives rows k and k + 0.5, each 792 high and 306 wide.
        rowList.push_back({i + 0.5f, size.height, top});
        top += size.height;
        widestRow = std::max(widestRow, size.width / 2);
      }
      break;
    case kTwoPages: {
      int32_t first = 0;
      if (firstPageAlone && count > 0) {
        const PageSize size = displaySize(0);
        rowList.push_back({-1.0f, size.height, 0});
        top = size.height;
        widestRow = size.width;
        first = 1;
      }
      // Rounds up, since an odd page at the end still gets a row: three pages from 0 need two
      // rows.
      rowList.reserve(rowList.size() + static_cast<size_t>(count - first + 1) / 2);
      for (int32_t i = first; i < count; i += 2) {
        const PageSize left = displaySize(i);
        float width = left.width;
        float height = left.height;
        if (i + 1 < count) {
          const PageSize right = displaySize(i + 1);
          width += right.width;
          height = std::max(height, right.height);
        }
        rowList.push_back({static_cast<float>(i), height, top});
        top += height;
        widestRow = std::max(widestRow, width);
      }
      // Pairs make fewer rows than pages, so an index from another layout may lie past the end.
      // The inner max keeps the upper bound at 0 without rows, as std::clamp needs bounds in
      // order.
      currentRow = std::clamp(currentRow, 0, std::max(rowCount() - 1, 0));
      break;
    }
    default:
      rowList.reserve(static_cast<size_t>(count));
      for (int32_t i = 0; i < count; ++i) {
        const PageSize size = displaySize(i);
        rowList.push_back({static_cast<float>(i), size.height, top});
        top += size.height;
        widestRow = std::max(widestRow, size.width);
      }
      break;
  }
  rowsRebuilt();
}

int32_t RowModel::currentLayout() const {
  if (zoom < 0) return fitPageLayout;
  if (zoom == 0) return fitWidthLayout;
  return zoomLayout;
}

void RowModel::setZoom(float value) {
  zoom = value;
  if (value < 0) {
    zoomLayout = fitPageLayout;
  } else if (value == 0) {
    zoomLayout = fitWidthLayout;
  }
}

void RowModel::setCurrentRow(int32_t row) {
  // Stored as given, without a clamp; currentRowIndex limits it on reading.
  currentRow = row;
  currentRowChanged();
}

void RowModel::moveCurrentRow(int32_t delta) {
  // In 64 bits: Home and End move by about 2^30 from any row.
  const int64_t last = std::max(rowCount() - 1, 0);
  const int32_t row = static_cast<int32_t>(std::clamp<int64_t>(int64_t{currentRow} + delta, 0, last));
  if (row == currentRow) return;
  currentRow = row;
  currentRowChanged();
  selectRow(currentRow);
}

PageSize RowModel::displaySize(int32_t page) const {
  if (page < 0 || page >= pageCount()) return {};
  // A size that is no positive number (a damaged file's box) takes no room.
  auto room = [](float value) { return value > 0 && value < std::numeric_limits<float>::infinity() ? value : 0.0f; };
  // NaN fails the first comparison in room, so it becomes 0 like a negative side and can't spoil
  // the running tops.
  const PageSize size = {room(pageSizes[static_cast<size_t>(page)].width),
                         room(pageSizes[static_cast<size_t>(page)].height)};
  if (rotation & 1) return {size.height, size.width};
  return size;
}

int32_t RowModel::currentRowIndex() const { return std::clamp(currentRow, 0, std::max(rowCount() - 1, 0)); }

RowModel::Fit RowModel::fitBox(int32_t cellWidth, int32_t cellHeight, float width, float height, int32_t rotation) {
  if (rotation & 1) std::swap(width, height);
  // A page without area (or a cell without one) would divide by zero below.
  if (!(width > 0) || !(height > 0) || cellWidth <= 0 || cellHeight <= 0) return {};
  const float aspect = height / width;
  Fit fit;
  // The cell is relatively taller than the content, so the width limits. Otherwise the height
  // does: 612 x 792 in a 200 x 100 cell has aspect 1.29 against 0.5, giving 100 high, 77 wide and
  // zoom 100/792.
  if (static_cast<float>(cellHeight) / static_cast<float>(cellWidth) > aspect) {
    fit.width = cellWidth;
    fit.height = truncPixels(aspect * static_cast<float>(cellWidth));
    fit.zoom = static_cast<float>(cellWidth) / width;
  } else {
    fit.height = cellHeight;
    fit.width = truncPixels(static_cast<float>(cellHeight) / aspect);
    fit.zoom = static_cast<float>(cellHeight) / height;
  }
  return fit;
}

}  // namespace reader::model
