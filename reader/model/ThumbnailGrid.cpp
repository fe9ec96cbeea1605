/*
 * Moves the thumbnail scroll and the selection frame one step per paint and turns pointer input
 * into taps, drags, flings and wheel steps. The handlers leave their state in fields that
 * layoutPaint reads: gestureTick 0 means the scroll follows the current row, any other value that
 * the user holds it, and fling adds a timed motion. layoutPaint in turn stores the columns, pitch
 * and rectangle that rowAt and scrollLimit work from, so those two describe the last paint.
 */
#include "reader/model/ThumbnailGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "reader/model/PixelMath.h"

namespace reader::model {

namespace {

// A fling's 1000 ms mapped onto a quarter sine: it starts at the release speed.
constexpr double kFlingPeriod = 636.9426;

}  // namespace

void ThumbnailGrid::setScale(float s) {
  scale = s;
  // An empty frame is placed on its target at the next paint instead of sliding there from
  // coordinates of the old scale.
  selectionRect = {};
  gestureTick = 0;
}

void ThumbnailGrid::resetForPanel() {
  velocity = 0;
  // A marker, not a position: layoutPaint replaces it with the centre, and the other users of
  // scrollY test for it first.
  scrollY = kScrollToCurrent;
  gestureTick = 0;
  flingStart = 0;
  fling = 0;
}

int32_t ThumbnailGrid::panelWidthPixels() const { return truncPixels(static_cast<double>(panelWidth) * scale); }

int32_t ThumbnailGrid::gripWidth() const { return truncPixels(static_cast<double>(dlgFrame) * scale); }

void ThumbnailGrid::storePanelWidth(int32_t units) {
  units = std::clamp(units, kMinPanelWidth, kMaxPanelWidth);
  if (units == panelWidth) return;
  panelWidth = units;
  if (panelAttached()) panelLayout(panelWidthPixels(), area);
}

void ThumbnailGrid::setPanelWidthPixels(int32_t px, int32_t clientWidth) {
  // The client limit comes before the clamp in storePanelWidth, so the minimum width wins in a
  // very narrow window.
  if (clientWidth > 0) px = std::min(px, clientWidth - gripWidth());
  if (!(scale > 0)) return;
  storePanelWidth(truncPixels(px / static_cast<double>(scale)));
}

void ThumbnailGrid::setPanelWidth(int32_t units, int32_t clientWidth) {
  // The client's room is in pixels, the stored width in units: compared in units.
  if (clientWidth > 0 && scale > 0) units = std::min(units, truncPixels((clientWidth - gripWidth()) / static_cast<double>(scale)));
  storePanelWidth(units);
}

void ThumbnailGrid::setArea(const Rect& r) {
  if (r == area) return;
  area = r;
  if (panelAttached()) panelLayout(panelWidthPixels(), area);
}

int32_t ThumbnailGrid::scrollLimit() const {
  // Rounds up to whole grid rows: 41 rows in 2 columns take 21.
  const int64_t gridRows = (int64_t{rowCount()} + columns - 1) / std::max(columns, 1);
  const int64_t limit =
      int64_t{rowPitch} * gridRows + paintRect.top + 2 * int64_t{truncPixels(10.0 * scale)} - paintRect.bottom;
  return clampPixels(std::max<int64_t>(0, limit));
}

GridGeometry ThumbnailGrid::layoutPaint(const Rect& paint, uint32_t now) {
  paintRect = paint;
  if (rowCount() == 0) {
    // Only the ground: no rows, no frame.
    selectionRect = {};
    scrollY = 0;
    last_ = GridGeometry{};
    return last_;
  }
  const GridGeometry g = computeGridGeometry(*this, rows, paint);
  last_ = g;
  columns = g.columns;
  rowPitch = g.rowPitch;
  bool redraw = false;
  if (scrollY == kScrollToCurrent) {
    scrollY = g.centre;
  } else if (gestureTick == 0) {
    // Keeps 95 % of the remaining distance: from 0 towards 1000 the first step lands on 50.
    // Truncation towards zero makes the last pixels vanish, where rounding would stall short of
    // the centre.
    scrollY = clampPixels(int64_t{g.centre} + truncPixels(0.95 * (static_cast<double>(scrollY) - g.centre)));
  } else if (fling) {
    // Unsigned subtraction survives the tick's wrap. The cap holds the sine near its peak at 1000
    // / 636.9426 = 1.57, so a late paint can't run the fling backwards.
    const uint32_t t = std::min<uint32_t>(now - gestureTick, kFlingMs);
    scrollY = clampPixels(int64_t{flingStart} -
                          truncPixels(std::sin(t / kFlingPeriod) * static_cast<double>(velocity) * kFlingPeriod));
    // Ends at either edge or when the time is up. gestureTick stays set, so the scroll rests there
    // instead of easing back to the current row.
    if (scrollY > 0 && scrollY < g.maxScroll && t < kFlingMs) {
      redraw = true;
    } else {
      fling = 0;
      flingStart = 0;
    }
  }
  scrollY = std::clamp(scrollY, 0, g.maxScroll);

  if (selectionRect.left == selectionRect.right) {
    selectionRect = g.target;
  } else if (!(selectionRect == g.target)) {
    auto step = [](int32_t edge, int32_t target) {
      // Each edge keeps 80 % of its distance to the target, so the frame moves and resizes
      // together.
      return clampPixels(int64_t{target} + truncPixels(0.8 * (static_cast<double>(edge) - target)));
    };
    selectionRect = {step(selectionRect.left, g.target.left), step(selectionRect.top, g.target.top),
                     step(selectionRect.right, g.target.right), step(selectionRect.bottom, g.target.bottom)};
    redraw = true;
  }

  // Following: ease on until the current row is whole in view.
  const Rect drawn = drawnSelection();
  // The centre test ends the requests once the easing has arrived, even if the row is too tall to
  // be whole in view.
  if (gestureTick == 0 && g.centre != scrollY &&
      (drawn.top < paint.top + g.margin ||
       drawn.bottom > paint.bottom - g.labelHeight - g.textGap - g.margin)) {
    redraw = true;
  }
  if (redraw && panelAttached()) requestRedraw();
  return g;
}

Rect ThumbnailGrid::drawnSelection() const {
  if (rowCount() == 0) return {};
  return {selectionRect.left, clampPixels(int64_t{selectionRect.top} - scrollY), selectionRect.right,
          clampPixels(int64_t{selectionRect.bottom} - scrollY)};
}

void ThumbnailGrid::onDown(int32_t x, int32_t y, uint32_t now) {
  downX = x;
  downY = y;
  lastY = y;
  velocity = 0;
  downTick = now;
  // 0 is reserved for following, so a tick of 0 is stored as 1.
  gestureTick = now ? now : 1;
  flingStart = 0;
  fling = 0;
}

void ThumbnailGrid::onMove(int32_t x, int32_t y, uint32_t now) {
  (void)x;
  // A second move within the same tick would divide by zero. Its distance isn't lost, as lastY
  // stays and the next move covers it.
  if (now != gestureTick) {
    if (scrollY != kScrollToCurrent) scrollY = clampPixels(int64_t{scrollY} + lastY - y);
    // Signed: a tick count is unsigned, and a finger moving up must not give a huge speed.
    const int64_t elapsed = static_cast<uint32_t>(now - gestureTick);
    // Whole pixels per millisecond: 50 pixels up in 10 ms give -5, while 60 pixels in 1980 ms give
    // 0.
    const int64_t quotient = (int64_t{y} - lastY) / elapsed;
    // The newest speed counts for one third, which smooths out a single jerky move: from rest, -5
    // gives -1.67.
    velocity = (static_cast<float>(quotient) + 2 * velocity) / 3;
    lastY = y;
    gestureTick = now ? now : 1;
  }
  invalidatePanel();
}

bool ThumbnailGrid::rowAt(int32_t x, int32_t y, int32_t* row) const {
  const double columnWidth = static_cast<double>(paintRect.width()) / std::max(columns, 1);
  // Nothing painted yet: no row is under any point.
  if (!(columnWidth > 0) || rowPitch <= 0 || scrollY == kScrollToCurrent || rowCount() == 0) return false;
  // With two columns in 200 pixels, pitch 132 and no scroll, the point (150, 140) is column 1 of
  // grid row 1, hence row 3.
  const int64_t column = truncPixels((static_cast<double>(x) - paintRect.left) / columnWidth);
  const int64_t gridRow = (int64_t{scrollY} - paintRect.top + y) / rowPitch;
  *row = clampPixels(column + int64_t{columns} * gridRow);
  return true;
}

void ThumbnailGrid::onUp(int32_t threshold, int32_t x, int32_t y, uint32_t now) {
  if (now - downTick < kTapMs && std::abs(int64_t{downX} - x) < threshold && std::abs(int64_t{downY} - y) < threshold) {
    gestureTick = 0;
    int32_t row = 0;
    if (rowAt(x, y, &row)) selectRow(row);
    // Runs even when no row was under the point.
    rowChosen();
    return;
  }
  if (std::fabs(velocity) < 0.1f) {
    gestureTick = 0;
    velocity = 0;
    return;
  }
  gestureTick = now ? now : 1;
  // The fling is computed from this fixed start and the elapsed time, so its path doesn't depend
  // on how often the panel paints.
  flingStart = scrollY == kScrollToCurrent ? 0 : scrollY;
  fling = 1;
  if (panelAttached()) requestRedraw();
}

void ThumbnailGrid::onWheel(int32_t steps, uint32_t now) {
  gestureTick = now ? now : 1;
  velocity = 0;
  flingStart = 0;
  fling = 0;
  const int32_t from = scrollY == kScrollToCurrent ? last_.centre : scrollY;
  scrollY = static_cast<int32_t>(
      std::clamp<int64_t>(int64_t{from} + truncPixels(static_cast<double>(steps) * 100.0 * scale), 0, scrollLimit()));
  invalidatePanel();
}

void ThumbnailGrid::rowsRebuilt() {
  if (panelAttached()) requestRedraw();
}

void ThumbnailGrid::currentRowChanged() {
  gestureTick = 0;
  if (panelAttached()) {
    requestRedraw();
  } else {
    // Nobody paints the steps without a panel, so the next paint jumps to the row instead of
    // easing there.
    selectionRect = {};
    scrollY = kScrollToCurrent;
  }
}

}  // namespace reader::model
