// The page hit test of the page view, shared by touch and mouse input.
#include <cmath>

#include "reader/model/PageMotion.h"
#include "reader/model/PixelMath.h"

namespace reader::model {

namespace {

// The right and bottom edges are exclusive, so a point on the edge where the two pages of a pair
// touch hits the right page alone, and a cleared rectangle contains no point.
bool inside(const Rect& r, int32_t x, int32_t y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

}  // namespace

// Places row with its area's top-left corner at origin: kHidden when none of its pages
// shows; a hit fills pageRect and pageValue.
PageMotion::RowHit PageMotion::hitRow(int32_t row, const Rect& client, int32_t x, int32_t y, float zoom, Point origin,
                                      Rect& pageRect, float& pageValue) const {
  const RowInfo& info = rows().rowList[static_cast<size_t>(row)];
  const int32_t layout = rows().currentLayout();
  const int32_t top = origin.y;
  Rect left;
  Rect right;
  bool visible;
  bool hit = false;
  if (layout == kHalfPage) {
    // A right half's row has a page value ending in .5: the floor finds the page to measure, while
    // pageValue keeps the fraction and so tells the caller which half was hit.
    visible = halfPageRect(static_cast<int32_t>(std::floor(info.page)), left, client, origin.x, top, zoom);
    if (inside(left, x, y)) hit = true, pageRect = left, pageValue = info.page;
  } else if (layout == kTwoPages) {
    const int32_t first = static_cast<int32_t>(info.page);
    const int32_t shown = pagePairRects(first, left, right, client, origin.x, top, zoom, info.height);
    visible = shown != 0;
    // pagePairRects fills a page's rectangle even when it lies outside the client, so the
    // visibility bit is checked as well.
    if ((shown & 1) && inside(left, x, y)) {
      hit = true, pageRect = left, pageValue = static_cast<float>(first);
    } else if ((shown & 2) && inside(right, x, y)) {
      hit = true, pageRect = right, pageValue = static_cast<float>(first + 1);
    }
  } else {
    visible = singlePageRect(static_cast<int32_t>(info.page), left, client, origin.x, top, zoom);
    if (inside(left, x, y)) hit = true, pageRect = left, pageValue = static_cast<float>(static_cast<int32_t>(info.page));
  }
  return hit ? kHit : visible ? kShown : kHidden;
}

// Tests the current row, then walks up and down from it until a row is hidden. On a miss pageRect
// and pageValue keep their values. Asking for the origin runs one motion step.
bool PageMotion::hitTestPage(const Rect& client, Rect& pageRect, float& pageValue, int32_t x, int32_t y) {
  const RowModel& m = rows();
  if (m.rowList.empty()) return false;
  Point origin;
  const float zoom = computeZoom(&client, &origin);
  if (!(zoom > 0)) return false;
  const int32_t n = m.rowCount();
  const int32_t c = m.currentRowIndex();
  // Must equal PageLayout::rowStep, truncation included, or the tested rectangles drift from the
  // painted ones with each row.
  auto step = [&](int32_t row) { return int64_t{truncPixels(m.rowList[static_cast<size_t>(row)].height * zoom)} + pageGap; };
  if (hitRow(c, client, x, y, zoom, origin, pageRect, pageValue) == kHit) return true;
  // At fit page only the current row is tested.
  if (m.zoom < 0) return false;
  int64_t top = origin.y;
  for (int32_t row = c - 1; row >= 0; --row) {
    top -= step(row);
    const RowHit r = hitRow(row, client, x, y, zoom, Point{origin.x, clampPixels(top)}, pageRect, pageValue);
    if (r == kHit) return true;
    // Rows further up are hidden too, but those below are still to be tested, hence no return
    // here.
    if (r == kHidden) break;
  }
  top = int64_t{origin.y} + step(c);
  for (int32_t row = c + 1; row < n; ++row) {
    const RowHit r = hitRow(row, client, x, y, zoom, Point{origin.x, clampPixels(top)}, pageRect, pageValue);
    if (r == kHit) return true;
    if (r == kHidden) return false;
    top += step(row);
  }
  return false;
}

}  // namespace reader::model
