/*
 * Packs the page view's settings into three words and three floats, and unpacks them again.
 * getViewState clears its own bits in the caller's words before setting them, so it can run on
 * words that are already filled. applyViewState writes the layouts, rotation and other options
 * first, because the rows are built from them; the zoom limit and the search for the stored page's
 * row come after that. Both convert the anchor between page-relative and row-relative.
 */
#include "reader/model/ViewState.h"

#include <algorithm>
#include <cmath>

#include "reader/model/PixelMath.h"

namespace reader::model {

namespace {

// Zero means half pages in each of the three fields; a layout that is neither half nor two pages
// is written as single.
uint32_t fitWidthBits(int32_t layout) { return layout == kHalfPage ? 0u : layout == kTwoPages ? 2u : 1u; }
uint32_t fitPageBits(int32_t layout) { return layout == kHalfPage ? 0u : layout == kTwoPages ? 8u : 4u; }
uint32_t zoomLayoutBits(int32_t layout) {
  return layout == kHalfPage ? 0u : layout == kTwoPages ? 0x20000000u : 0x10000000u;
}

// Any value that names no layout reads as the half-page layout.
int32_t layoutOf(uint32_t bits, uint32_t single, uint32_t two) {
  if (bits == single) return kSinglePage;
  if (bits == two) return kTwoPages;
  return kHalfPage;
}

int32_t gapFor(float scale) { return truncPixels(scale * 10.0f); }

float finiteOr0(float value) { return std::isfinite(value) ? value : 0.0f; }

}  // namespace

void getViewState(const PageLayout& layout, ReaderViewState& state) {
  const RowModel& rows = layout.rows();
  state.flags &= 0xCFFFFF00u;
  state.flags |= fitWidthBits(rows.fitWidthLayout) | fitPageBits(rows.fitPageLayout) | zoomLayoutBits(rows.zoomLayout) |
                 (static_cast<uint32_t>(rows.rotation & 3) << 4) | (layout.pageGap > 0 ? 0x40u : 0u) |
                 (rows.firstPageAlone ? 0x80u : 0u);

  // Keeps twelve bits of the number plus 30, so -5 is stored as 25. The 64-bit sum can't overflow.
  state.pageWord =
      (state.pageWord & ~0x0FFF0000u) | ((static_cast<uint32_t>(int64_t{rows.firstPageNumber} + 30) & 0xFFFu) << 16);
  state.colourWord = (state.colourWord & 0xFC000000u) | (rows.invertBrightness ? 0x2000000u : 0u) |
                     (rows.invertColor ? 0x1000000u : 0u) | (static_cast<uint32_t>(rows.backgroundColor) & 0xFFFFFFu);

  // rowToPage makes this copy relative to the page's own left edge; the layout keeps its
  // row-relative anchor.
  float x = layout.anchorX;
  const int32_t page = layout.rowToPage(rows.currentRow, x, false);
  // Pages past the 12 bits reopen at the last storable page, not at page mod 4096.
  const uint32_t stored = static_cast<uint32_t>(std::clamp(page, 0, kLastStorablePage));
  state.pageWord = (state.pageWord & ~0xFFFu) | stored;
  state.anchorX = x;
  state.anchorY = layout.anchorY;
  state.zoom = rows.zoom;
}

int32_t applyViewState(PageLayout& layout, const ReaderViewState& state) {
  RowModel& rows = layout.rows();
  rows.fitWidthLayout = layoutOf(state.flags & 3u, 1u, 2u);
  rows.fitPageLayout = layoutOf(state.flags & 12u, 4u, 8u);
  rows.zoomLayout = layoutOf(state.flags & 0x30000000u, 0x10000000u, 0x20000000u);

  // The words come from the registry: a zoom that is no number fits the width.
  const float zoom = std::isfinite(state.zoom) ? state.zoom : 0.0f;
  rows.zoom = zoom;
  // A fit zoom overrides the stored free zoom layout, and must do so before buildRows.
  if (zoom < 0) {
    rows.zoomLayout = rows.fitPageLayout;
  } else if (zoom == 0) {
    rows.zoomLayout = rows.fitWidthLayout;
  }

  rows.rotation = static_cast<int32_t>((state.flags >> 4) & 3u);
  layout.pageGap = (state.flags & 0x40u) ? gapFor(rows.scale) : 0;
  rows.firstPageAlone = (state.flags & 0x80u) ? 1 : 0;
  rows.firstPageNumber = static_cast<int32_t>((state.pageWord >> 16) & 0xFFFu) - 30;
  rows.invertBrightness = (state.colourWord & 0x2000000u) ? 1 : 0;
  rows.invertColor = (state.colourWord & 0x1000000u) ? 1 : 0;
  rows.backgroundColor = static_cast<int32_t>(state.colourWord & 0xFFFFFFu);

  rows.buildRows();
  rows.zoom = layout.boundedZoomSelector(rows.zoom);

  // Stored page 900 in a ten-page document becomes 9; an empty document gives 0.
  const int32_t page = std::min(static_cast<int32_t>(state.pageWord & 0xFFFu), std::max(rows.pageCount() - 1, 0));
  layout.anchorX = finiteOr0(state.anchorX);
  layout.anchorY = finiteOr0(state.anchorY);
  // pageToRow makes the anchor row-relative in place, so anchorX has to be loaded first.
  const int32_t row = layout.pageToRow(static_cast<float>(page), layout.anchorX);
  if (row < rows.rowCount()) rows.setCurrentRow(row);
  return page;
}

}  // namespace reader::model
