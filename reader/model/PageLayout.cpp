/*
 * Turns the row model's page units into client pixels and back. computeZoom is the base: it gives
 * the zoom and the client point of the current row, and the other rows are reached from there by
 * adding or subtracting rowStep. The page rectangles, visibleRows and the point conversions rely
 * on that same zoom and on the same truncation to whole pixels. pageToRow and rowToPage stay in
 * page units and repeat the margins of the rectangle functions, so a change to how pages are
 * aligned has to be made in both. Asking computeZoom for an origin advances the motion, and
 * clientToRowPoint and rowPointToClient do so on each call.
 */
#include "reader/model/PageLayout.h"

#include <algorithm>
#include <cmath>

#include "reader/model/PixelMath.h"

namespace reader::model {

namespace {

// Applied in computeZoom as well as in boundedZoomSelector, so a larger selector set directly in
// the row model is capped too.
constexpr float kMaxZoomSelector = 10000.0f;
constexpr float kMinRowSelectorWidth = 80.0f;

}  // namespace

// Rectangles that only share an edge do not intersect. The empty checks are needed because an
// empty rectangle inside the other, such as {5, 5, 5, 5} in {0, 0, 10, 10}, would pass the four
// comparisons.
bool Rect::intersects(const Rect& other) const {
  return !empty() && !other.empty() && left < other.right && other.left < right && top < other.bottom &&
         other.top < bottom;
}

// Gives 0 for a row that does not exist, which lets computeZoom run on a document without rows.
float PageLayout::rowHeight(int32_t row) const {
  if (row < 0 || row >= rows_.rowCount()) return 0;
  return rows_.rowList[static_cast<size_t>(row)].height;
}

// Each height is truncated before the gap is added, so distances have to be summed row by row: at
// zoom 0.1 a 792-unit row steps 79 + 10 = 89 pixels, and ten of them take 890, not 892.
int64_t PageLayout::rowStep(int32_t row, float zoom) const {
  return int64_t{truncPixels(rowHeight(row) * zoom)} + pageGap;
}

// A positive selector is a free zoom, a negative one fits the whole current row, and anything else
// fits the widest row's width. Only the free zoom multiplies by the DPI scale, as the fit modes
// start from pixels already.
float PageLayout::computeZoom(const Rect* clientIn, Point* origin) {
  const Rect& client = clientIn ? *clientIn : client_;
  const int32_t clientW = client.width();
  const int32_t clientH = client.height();
  // A window narrower than both gaps still gets a positive zoom.
  const int32_t availW = std::max(clientW - 2 * pageGap, 1);
  const int32_t availH = std::max(clientH - 2 * pageGap, 1);
  const float widest = rows_.widestRow;
  const float rowH = rowHeight(rows_.currentRowIndex());
  const float selector = rows_.zoom;
  const bool fitPage = selector < 0;
  const bool freeZoom = selector > 0;

  float zoom;
  if (freeZoom) {
    zoom = rows_.scale * std::min(selector, kMaxZoomSelector);
  } else if (!(widest > 0)) {
    zoom = rows_.scale;  // nothing to fit
  } else if (fitPage && !(static_cast<float>(rowH / widest) <= static_cast<float>(availH) / availW)) {
    zoom = (availH + 0.9f) / rowH;
  } else {
    // The extra 0.9 survives float rounding, so truncating gives exactly the space left: with
    // availW 980 and widest 612 the product is about 980.9 and becomes 980, where a bare 980 / 612
    // could come out as 979.
    zoom = (availW + 0.9f) / widest;
  }
  if (!origin) return zoom;

  // Runs before the anchors are read below, so that a step which moves them shows in this
  // placement. The zoom is already fixed for this call.
  motionStep(zoom);
  const int32_t rowWidth = truncPixels(widest * zoom);
  int64_t x;
  int64_t y;
  if (fitPage) {
    x = (int64_t{clientW} - rowWidth) / 2;
    y = (int64_t{clientH} - truncPixels(rowH * zoom)) / 2;
  } else {
    // Fit width is centred sideways whatever anchorX holds, and so is a free zoom that fits
    // between the gaps; vertically both follow anchorY.
    if (!freeZoom || rowWidth <= availW) {
      x = (int64_t{clientW} - rowWidth) / 2;
    } else {
      // Puts the anchor at the window's centre: width 1000, zoom 2 and anchorX 306 give 500 - 612
      // = -112.
      const int32_t xOff = clampPixels(clientW / 2 - int64_t{truncPixels(zoom * anchorX)});
      x = xOff + horizontalOverscroll(xOff, rowWidth, client, zoom) / 2;
    }
    const int32_t yOff = clampPixels(clientH / 2 - int64_t{truncPixels(anchorY * zoom)});
    y = yOff + verticalOverscroll(yOff, client, zoom) / 2;
  }
  // Up to here x and y are relative to the client's corner; the 64-bit sums are clamped only at
  // the end.
  origin->x = clampPixels(client.left + x);
  origin->y = clampPixels(client.top + y);
  return zoom;
}

// The model's row tops contain no gaps, so gaps are counted apart: c + 1 from above the first row
// to the current one, n - c from there to below the last. No rows are walked, so the result can
// differ by some pixels from a sum of rowStep, which truncates each row.
DocumentExtent PageLayout::documentExtent(int32_t yOff, float zoom) const {
  const int32_t n = rows_.rowCount();
  if (n == 0) return {yOff, yOff};
  const int32_t c = rows_.currentRowIndex();
  const RowInfo& first = rows_.rowList.front();
  const RowInfo& last = rows_.rowList.back();
  const RowInfo& current = rows_.rowList[static_cast<size_t>(c)];
  const float above = (current.top - first.top) * zoom + static_cast<float>(c + 1) * pageGap;
  const float below = (last.top - current.top + last.height) * zoom + static_cast<float>(n - c) * pageGap;
  return {clampPixels(int64_t{yOff} - truncPixels(above)), clampPixels(int64_t{yOff} + truncPixels(below))};
}

// Both halves of a page get the same rectangle here; the fraction that tells them apart stays with
// the caller. As in singlePageRect, out is filled even when the result is false, and is left empty
// only for a page that does not exist.
bool PageLayout::halfPageRect(int32_t page, Rect& out, const Rect& client, int32_t x, int32_t y, float zoom) const {
  out = {};
  if (page < 0 || page >= rows_.pageCount()) return false;
  const PageSize size = rows_.displaySize(page);
  const int32_t rowWidth = truncPixels(rows_.widestRow * zoom);
  const int32_t width = truncPixels(size.width * zoom * 0.5f);
  const int32_t left = clampPixels(x + (int64_t{rowWidth} - width) / 2);
  out = {left, y, clampPixels(int64_t{left} + width), clampPixels(int64_t{y} + truncPixels(size.height * zoom))};
  if (x >= client.right || y >= client.bottom) return false;
  return out.intersects(client);
}

bool PageLayout::singlePageRect(int32_t page, Rect& out, const Rect& client, int32_t x, int32_t y, float zoom) const {
  out = {};
  if (page < 0 || page >= rows_.pageCount()) return false;
  const PageSize size = rows_.displaySize(page);
  const int32_t rowWidth = truncPixels(rows_.widestRow * zoom);
  const int32_t width = truncPixels(size.width * zoom);
  const int32_t left = clampPixels(x + (int64_t{rowWidth} - width) / 2);
  out = {left, y, clampPixels(int64_t{left} + width), clampPixels(int64_t{y} + truncPixels(size.height * zoom))};
  if (x >= client.right || y >= client.bottom) return false;
  return out.intersects(client);
}

// The rectangles are set whether or not they are visible; a side without a page stays empty. A
// lone page starts at y, and only a full pair uses rowHeightUnits.
int32_t PageLayout::pagePairRects(int32_t first, Rect& left, Rect& right, const Rect& client, int32_t x, int32_t y,
                                  float zoom, float rowHeightUnits) const {
  left = {};
  right = {};
  const int32_t count = rows_.pageCount();
  const int32_t rowWidth = truncPixels(rows_.widestRow * zoom);
  const bool outside = x >= client.right || y >= client.bottom;
  if (first >= 0 && first + 1 < count) {
    const PageSize a = rows_.displaySize(first);
    const PageSize b = rows_.displaySize(first + 1);
    const int64_t wl = truncPixels(a.width * zoom);
    const int64_t wr = truncPixels(b.width * zoom);
    const int64_t hl = truncPixels(a.height * zoom);
    const int64_t hr = truncPixels(b.height * zoom);
    const int64_t rowPixels = truncPixels(rowHeightUnits * zoom);
    // The pair is centred as one block and its pages touch at lx + wl, while each page is centred
    // vertically by itself: in a row 792 high at y 20, a page 595 high starts at 20 + 197 / 2 =
    // 118.
    const int64_t lx = x + (rowWidth - wl - wr) / 2;
    const int64_t lt = y + (rowPixels - hl) / 2;
    const int64_t rt = y + (rowPixels - hr) / 2;
    left = {clampPixels(lx), clampPixels(lt), clampPixels(lx + wl), clampPixels(lt + hl)};
    right = {clampPixels(lx + wl), clampPixels(rt), clampPixels(lx + wl + wr), clampPixels(rt + hr)};
    if (outside) return 0;
    return (left.intersects(client) ? 1 : 0) | (right.intersects(client) ? 2 : 0);
  }
  const int32_t halfRow = rowWidth / 2;
  if (first >= 0 && first + 1 == count) {
    // The last page alone ends at the row's centre line.
    const PageSize size = rows_.displaySize(first);
    const int64_t width = truncPixels(size.width * zoom);
    // With x 10, a row 1454 wide and a page 300 wide, the left edge is 10 + 727 - 300 = 437. A
    // page at least half a row wide starts at the row's left edge instead.
    const int64_t lx = width < halfRow ? int64_t{x} + halfRow - width : x;
    left = {clampPixels(lx), y, clampPixels(lx + width), clampPixels(int64_t{y} + truncPixels(size.height * zoom))};
    return !outside && left.intersects(client) ? 1 : 0;
  }
  if (first == -1 && count > 0) {
    // The lone first page starts at the centre line, or stands right-aligned when wider.
    const PageSize size = rows_.displaySize(0);
    const int64_t width = truncPixels(size.width * zoom);
    const int64_t lx = width < halfRow ? int64_t{x} + halfRow : int64_t{x} + rowWidth - width;
    right = {clampPixels(lx), y, clampPixels(lx + width), clampPixels(int64_t{y} + truncPixels(size.height * zoom))};
    return !outside && right.intersects(client) ? 2 : 0;
  }
  return 0;
}

// The left and top edges snap to a tile grid that starts at the page's corner, so small scrolls
// keep them at the same place in the page. With tiles of 200 and the client at 0, a page at -500
// and one at -530 both start 400 pixels in, at -100 and -130.
Rect PageLayout::renderRect(const Rect& page, const Rect& client) const {
  const int32_t shorter = std::min(client.height(), client.width()) / 4;
  // At least 1, since the tile size is a divisor below and a tiny client with a scale of 0 would
  // give 0.
  const double tile = std::max(1, std::max(shorter, truncPixels(200.0f * rows_.scale)));
  Rect out;
  const double fromLeft = std::floor((static_cast<double>(client.left) - page.left) / tile - 0.5);
  out.left = fromLeft < 0 ? page.left : clampPixels(int64_t{page.left} + truncPixels(fromLeft * tile));
  const double toRight = std::ceil((static_cast<double>(client.right) - page.left) / tile + 0.5);
  out.right = clampPixels(int64_t{page.left} + truncPixels(toRight * tile));
  const double fromTop = std::floor((static_cast<double>(client.top) - page.top) / tile - 0.5);
  out.top = fromTop < 0 ? page.top : clampPixels(int64_t{page.top} + truncPixels(fromTop * tile));
  const double toBottom = std::ceil((static_cast<double>(client.bottom) - page.top) / tile + 0.5);
  out.bottom = clampPixels(int64_t{page.top} + truncPixels(toBottom * tile));
  // Never ask for pixels outside the page: a page inside the client is its own rectangle.
  out.right = std::min({out.right, client.right, page.right});
  out.bottom = std::min({out.bottom, client.bottom, page.bottom});
  return out;
}

// The current row is part of the range even when it lies outside the client. Without rows, last is
// below first, so a loop from first to last does nothing.
VisibleRows PageLayout::visibleRows(const Rect& client, Point origin, float zoom) const {
  const int32_t n = rows_.rowCount();
  if (n == 0) return {0, origin.y, -1};
  VisibleRows visible;
  int32_t row = rows_.currentRowIndex();
  int64_t top = origin.y;
  while (row > 0 && top > client.top) {
    --row;
    top -= rowStep(row, zoom);
  }
  visible.first = row;
  visible.firstTop = clampPixels(top);
  row = rows_.currentRowIndex();
  top = origin.y;
  // A row whose top would fall exactly on the client's bottom edge is left out.
  while (row < n - 1 && top + rowStep(row, zoom) < client.bottom) {
    top += rowStep(row, zoom);
    ++row;
  }
  visible.last = row;
  return visible;
}

void PageLayout::normalizeRowOffset(int32_t& row, float& y, float zoom) const {
  const int32_t n = rows_.rowCount();
  if (n == 0 || !(zoom > 0)) return;
  row = std::clamp(row, 0, n - 1);
  // An infinite or NaN offset would not name a place in any row, so it becomes the row's top.
  if (!std::isfinite(y)) y = 0;
  // The gap is fixed in pixels, so in page units it grows as the zoom shrinks: 10 pixels at zoom
  // 0.5 are 20 units.
  const float gap = pageGap / zoom;
  while (y < 0 && row > 0) {
    --row;
    y += gap + rowHeight(row);
  }
  while (row < n - 1) {
    const float extent = gap + rowHeight(row);
    // An offset equal to the extent is the next row's top: with height 792 and gap 10, y 802 in
    // row 0 becomes y 0 in row 1.
    if (y < extent) break;
    y -= extent;
    ++row;
  }
}

// The y of the result is negative above the first row and may exceed the row's height in a gap or
// below the last row; x is not limited to the row area either.
RowPoint PageLayout::clientToRowPoint(const Rect* client, Point point) {
  Point origin;
  const float zoom = computeZoom(client, &origin);
  const int32_t n = rows_.rowCount();
  int32_t row = rows_.currentRowIndex();
  int64_t top = origin.y;
  if (n > 0) {
    if (point.y < top) {
      while (row > 0 && point.y < top) {
        --row;
        top -= rowStep(row, zoom);
      }
    } else {
      // The gap below a row belongs to that row.
      while (row < n - 1 && point.y >= top + rowStep(row, zoom)) {
        top += rowStep(row, zoom);
        ++row;
      }
    }
  }
  return {row, static_cast<float>(point.x - int64_t{origin.x}) / zoom, static_cast<float>(point.y - top) / zoom};
}

Point PageLayout::rowPointToClient(const Rect* client, int32_t row, float x, float y) {
  Point origin;
  const float zoom = computeZoom(client, &origin);
  const int32_t n = rows_.rowCount();
  // The inner max keeps the upper bound from falling below the lower one when there are no rows,
  // which std::clamp does not allow.
  row = std::clamp(row, 0, std::max(n - 1, 0));
  int64_t top = origin.y;
  for (int32_t r = rows_.currentRowIndex(); r < row; ++r) top += rowStep(r, zoom);
  // Going up, the step is that of the row above, r - 1, because a gap belongs to the row over it.
  for (int32_t r = rows_.currentRowIndex(); r > row; --r) top -= rowStep(r - 1, zoom);
  return {clampPixels(int64_t{origin.x} + truncPixels(zoom * x)), clampPixels(top + truncPixels(zoom * y))};
}

int32_t PageLayout::pageToRow(float page, float& x) const {
  const int32_t count = rows_.pageCount();
  const int32_t n = rows_.rowCount();
  // Written as a negation so that NaN is turned away too; x stays as it was.
  if (!(page >= 0) || page >= static_cast<float>(count)) return 0;
  const int32_t d = static_cast<int32_t>(std::floor(page));
  const float w = rows_.displaySize(d).width;
  const float widest = rows_.widestRow;
  // Rows are indexed directly (row of page d); a model whose rows do not follow the
  // pages finds nothing.
  auto rowPage = [&](int64_t row) {
    return row >= 0 && row < n ? rows_.rowList[static_cast<size_t>(row)].page : -2.0f;
  };
  switch (rows_.currentLayout()) {
    case kHalfPage: {
      float m = truncPixels(page * 2) * 0.5f;
      // Starts at the row of the given half and moves on while x lies past that half: page 0, 612
      // wide, with x 400 leaves 94 in row 1.
      for (int64_t row = truncPixels(m * 2); row < n && rowPage(row) == m; ++row) {
        if (x < w / 2) {
          x += (widest - w / 2) * 0.5f;
          return static_cast<int32_t>(row);
        }
        x -= w / 2;
        m += 0.5f;
      }
      return 0;
    }
    case kTwoPages: {
      const bool alone = n > 0 && rows_.rowList.front().page == -1.0f;
      // With the first page alone the pairs start at odd pages: page 0 gives m = -1 in row 0,
      // pages 1 and 2 give m = 1 in row 1. Otherwise they start at even pages, and page 3 gives m
      // = 2 in row 1.
      const int32_t m = alone ? (d + 1) / 2 * 2 - 1 : d / 2 * 2;
      const int32_t row = alone ? (m + 1) / 2 : m / 2;
      if (rowPage(row) != static_cast<float>(m)) return 0;
      const float half = widest * 0.5f;
      if (m == -1) {
        const float w0 = rows_.displaySize(0).width;
        x += half <= w0 ? widest - w0 : half;
      } else if (m + 1 < count) {
        const float wm = rows_.displaySize(m).width;
        const float margin = (widest - (wm + rows_.displaySize(m + 1).width)) * 0.5f;
        x = d == m ? x + margin : wm + x + margin;
      } else {
        const float wm = rows_.displaySize(m).width;
        if (half > wm) x += half - wm;
      }
      return row;
    }
    default:
      if (d >= n || static_cast<int32_t>(rowPage(d)) != d) return 0;
      // A fractional page moves x by that part of the page's width: page 0.5 of a 612-unit page
      // adds 306.
      x += (page - d) * w + (widest - w) * 0.5f;
      return d;
  }
}

int32_t PageLayout::rowToPage(int32_t row, float& x, bool clamp) const {
  if (row < 0 || row >= rows_.rowCount()) return 0;
  const float rowPage = rows_.rowList[static_cast<size_t>(row)].page;
  const float widest = rows_.widestRow;
  const int32_t page = static_cast<int32_t>(std::floor(rowPage));
  switch (rows_.currentLayout()) {
    case kHalfPage: {
      const float w = rows_.displaySize(page).width;
      const float f = rowPage - page;
      // Takes off the centring margin and adds the half's start: for the right half of a 612-unit
      // page in rows 421 wide, x 151.5 becomes 151.5 - 57.5 + 306 = 400.
      x = x - (widest - w / 2) * 0.5f + w * f;
      if (clamp) {
        // Keep the point inside the shown half.
        if (x < w * f) {
          x = w * f;
        } else if (x > w * (f + 0.49f)) {
          // Stops at 0.49 rather than 0.5 because the middle itself already counts as the right
          // half in pageToRow.
          x = w * (f + 0.49f);
        }
      }
      return page;
    }
    case kTwoPages: {
      const float half = widest * 0.5f;
      if (page < 0) {
        const float w0 = rows_.displaySize(0).width;
        x -= half <= w0 ? widest - w0 : half;
        return 0;
      }
      const float wp = rows_.displaySize(page).width;
      if (page + 1 < rows_.pageCount()) {
        x -= (widest - (wp + rows_.displaySize(page + 1).width)) * 0.5f;
        // The edge shared by the pair counts as the left page here; a point in the left margin
        // gives that page a negative x.
        if (x <= wp) return page;
        x -= wp;
        return page + 1;
      }
      if (wp < half) x -= half - wp;
      return page;
    }
    default:
      x -= (widest - rows_.displaySize(page).width) * 0.5f;
      return page;
  }
}

void PageLayout::setScale(float scale) {
  rows_.scale = scale;
  // A gap of 0 means gaps are off and must stay 0 whatever the scale; otherwise scale 1.5 gives 15
  // pixels.
  if (pageGap > 0) pageGap = truncPixels(scale * 10.0f);
}

float PageLayout::boundedZoomSelector(float selector) const {
  // Fit selectors, 0 or negative, carry no zoom factor and pass unchanged.
  if (!(selector > 0)) return selector;
  const float widest = rows_.widestRow;
  // A 612-unit row gives a minimum of 80 / 612, about 0.13. The cap comes last, so for a very
  // narrow row it wins over this minimum.
  if (widest > 0 && widest * selector < kMinRowSelectorWidth) selector = kMinRowSelectorWidth / widest;
  return std::min(selector, kMaxZoomSelector);
}

}  // namespace reader::model
