/*
 * Turns pointer, wheel and touch input into a moving anchor: the point of the current row that
 * sits at the window's centre, in unzoomed document units. A drag records its own anchor, start
 * point and smoothed speed; on release these become the fixed inputs of a fling, and each motion
 * step computes the new anchor from them and the elapsed time. Once a fling has spent itself
 * beyond an edge, the overscroll checks take over and ease the view back. The motion state
 * arbitrates between these, so a drag must be marked before the layout is queried. Content follows
 * the pointer, so a positive speed lowers the anchor.
 */
#include "reader/model/PageMotion.h"

#include <algorithm>
#include <cmath>

#include "reader/model/PixelMath.h"

namespace reader::model {

namespace {

constexpr uint32_t kPinchWindow = 300;  // ms after the gesture's start in which a pinch may engage
constexpr float kPinchSpan = 50.0f;     // pixels x scale the span must change by
constexpr float kStopSpeed = 0.1f;      // px/ms below which a released drag stops dead

}  // namespace

void PageMotion::showHorizontalIndicator() {
  // The horizontal indicator appears for a positive zoom selector; zero and negative values are
  // fit modes.
  if (!(rows().zoom > 0)) return;
  const uint32_t t = now();
  // A start of 0 means not showing. Later calls keep the first start and push the end out, so
  // continuous motion does not restart the fade-in.
  if (hIndicatorStart == 0) hIndicatorStart = t;
  hIndicatorEnd = t + kIndicatorTime;
}

void PageMotion::showVerticalIndicator() {
  const uint32_t t = now();
  if (vIndicatorStart == 0) vIndicatorStart = t;
  vIndicatorEnd = t + kIndicatorTime;
}

// Takes the lower of the fade-in and fade-out ramps, capped at 255. With start 1000 and end 2000,
// a time of 1100 gives 100 * 255 / 500 = 51, 1500 gives 255, and 1900 gives 51 again. The 64-bit
// differences let a time before the start go negative and clamp to 0 instead of wrapping.
int32_t PageMotion::indicatorAlpha(uint32_t start, uint32_t end, uint32_t at) {
  if (at > end) return -1;
  const int64_t in = (int64_t{at} - start) * 255 / kIndicatorFade;
  const int64_t out = (int64_t{end} - at) * 255 / kIndicatorFade;
  return static_cast<int32_t>(std::clamp<int64_t>(std::min({in, out, int64_t{255}}), 0, 255));
}

PageMotion::Thumb PageMotion::horizontalThumb(const Rect& client, float zoom) const {
  const float s = rows().scale;
  const float base = client.left + 6 * s;
  const float track = client.width() - 20.5f * s;
  const float end = base + track;
  // The gap is in pixels while row sizes are in document units, so it is divided by zoom before
  // being added.
  const float total = rows().widestRow + 2.0f * pageGap / zoom;
  const float shown = client.width() / zoom;
  if (!(shown < total)) return {base, base + track};
  // With scale 2, a client 1041 wide from 0, zoom 1 and a total of 2082, the track is 1000 from
  // base 12 and the thumb 500. An anchor plus gap of 1041 puts its centre at 500, giving 262 to
  // 762.
  const float thumb = track * shown / total;
  const float centre = track * (anchorX + pageGap / zoom) / total;
  Thumb t;
  t.to = std::min(end, base + centre + thumb / 2);
  // In a far overscroll the thumb would leave the track; this and the matching test below keep one
  // pixel of it at either end.
  if (t.to <= base) t.to = base + 1;
  t.from = std::max(base, base + centre - thumb / 2);
  if (t.from >= end) t.from = end - 1;
  return t;
}

PageMotion::Thumb PageMotion::verticalThumb(const Rect& client, float zoom) const {
  const RowModel& m = rows();
  const float s = m.scale;
  const float base = client.top + 6 * s;
  // The track is shorter for a positive selector, the case in which the horizontal indicator can
  // also show.
  const float track = client.height() - (m.zoom > 0 ? 20.5f : 12.0f) * s;
  const float end = base + track;
  if (m.rowList.empty()) return {base, base + track};
  const int32_t n = m.rowCount();
  const int32_t c = m.currentRowIndex();
  const RowInfo& last = m.rowList.back();
  const RowInfo& row = m.rowList[static_cast<size_t>(c)];
  // Row tops do not include the gaps, so they are added here: one above each row and one below the
  // last. The current row c therefore has c + 1 gaps above its top.
  const float total = (n + 1) * pageGap / zoom + last.top + last.height;
  const float shown = client.height() / zoom;
  if (!(shown < total)) return {base, base + track};
  // With a negative selector the thumb follows the middle of the current row, not the anchor.
  const float a = m.zoom < 0 ? row.height * 0.5f : anchorY;
  const float thumb = track * shown / total;
  const float centre = track * (row.top + a + (c + 1) * pageGap / zoom) / total;
  Thumb t;
  t.to = std::min(end, base + centre + thumb / 2);
  if (t.to <= base) t.to = base + 1;
  t.from = std::max(base, base + centre - thumb / 2);
  if (t.from >= end) t.from = end - 1;
  return t;
}

void PageMotion::anchorAtCentre() {
  const Rect& c = client();
  const RowPoint p = clientToRowPoint(nullptr, Point{(c.left + c.right) / 2, (c.top + c.bottom) / 2});
  anchorX = p.x;
  anchorY = p.y;
  if (p.row != rows().currentRow) rows().setCurrentRow(p.row);
  dragRow = p.row;
  dragAnchorX = anchorX;
  dragAnchorY = anchorY;
}

void PageMotion::beginDrag(int32_t x, int32_t y) {
  captureInput();
  dragLastX = dragStartX = x;
  dragLastY = dragStartY = y;
  velocityX = velocityY = 0;
  motionTick = now();
  // Set before anchoring: motionStep and a non-zero pullBack leave the anchor alone while
  // dragging, so a fling still running cannot move the view during the conversion.
  motionState = kDragging;
  anchorAtCentre();
}

void PageMotion::dragTo(int32_t x, int32_t y) {
  if (!holdsCapture() || motionState != kDragging || rows().rowList.empty()) return;
  const float zoom = computeZoom(nullptr, nullptr);
  if (!(zoom > 0)) return;
  if (rows().zoom < 0) {
    const int32_t dy = y - dragLastY;
    // With a negative selector a drag turns whole rows, one for each pointer travel of more than
    // 100 pixels x scale.
    if (std::abs(static_cast<float>(dy)) > 100.0f * rows().scale) {
      scrollStep(dy > 0 ? 1.0f : -1.0f);
      dragLastX = x;
      dragLastY = y;
      // scrollStep leaves the state idle, which would make the next move of this drag return at
      // the top.
      motionState = kDragging;
    }
    return;
  }
  const uint32_t t = now();
  // The unsigned subtraction stays right when the tick count wraps.
  const int64_t dt = static_cast<int64_t>(t - motionTick);
  // Moves within the same tick keep the old reference point, so their distance counts towards the
  // next sample and nothing is divided by zero.
  if (dt != 0) {
    const int64_t dx = int64_t{x} - dragLastX;
    const int64_t dy = int64_t{y} - dragLastY;
    // A running average with one third of the new sample: 40 pixels in 10 ms with an old speed of
    // 1 gives (4 + 2) / 3 = 2.
    velocityX = (static_cast<float>(dx / dt) + 2 * velocityX) / 3;
    velocityY = (static_cast<float>(dy / dt) + 2 * velocityY) / 3;
    motionTick = t;
    dragLastX = x;
    dragLastY = y;
  }
  // Measured from the drag's start, not from the last move, so rounding does not add up. A pointer
  // 50 pixels right of the start at zoom 2 takes an anchor of 200 to 175.
  const float nx = dragAnchorX - static_cast<float>(int64_t{x} - dragStartX) / zoom;
  float ny = dragAnchorY - static_cast<float>(int64_t{y} - dragStartY) / zoom;
  // The offset is relative to the row where the drag began, so normalizing starts there and not at
  // the current row.
  int32_t row = dragRow;
  normalizeRowOffset(row, ny, zoom);
  if (row != rows().currentRow) rows().setCurrentRow(row);
  if (nx != anchorX) {
    anchorX = nx;
    showHorizontalIndicator();
  }
  if (ny != anchorY) {
    anchorY = ny;
    showVerticalIndicator();
  }
  armRedraw();
}

// Solves travel * sin(t / K) = room for t. Room -50 and travel -100 give asin(0.5) * K, about 333
// ms. Opposite signs mean the view is already past the edge and clamp to 0; 0 / 0 yields NaN,
// which clamp passes through and the finite test turns into 0.
uint32_t PageMotion::edgeTime(float room, float travel) {
  const float ratio = std::clamp(room / travel, 0.0f, 1.0f);
  if (!std::isfinite(ratio)) return 0;
  return static_cast<uint32_t>(std::asin(ratio) * kFlingK);
}

void PageMotion::endDrag() {
  releaseInput();
  if (std::fabs(velocityX) < kStopSpeed) velocityX = 0;
  if (std::fabs(velocityY) < kStopSpeed) velocityY = 0;
  const float selector = rows().zoom;
  motionState = kIdle;
  // A positive selector can fling on both axes, a zero selector vertically, and a negative one not
  // at all.
  if (selector > 0 && (velocityX != 0 || velocityY != 0)) {
    motionState = kAnimating;
    motionFlags = (velocityX != 0 ? kFlingX : 0) | (velocityY != 0 ? kFlingY : 0);
  } else if (selector == 0 && velocityY != 0) {
    motionState = kAnimating;
    motionFlags = kFlingY;
  }
  if (motionState == kAnimating && !rows().rowList.empty()) {
    motionTick = now();
    // kNoEdge lies far beyond the fling's length, so an axis that meets no edge runs its plain
    // curve.
    flingTimeX = flingTimeY = kNoEdge;
    // Re-anchored as if still dragging: a motion step at t = 0 would put the view back at
    // the drag's first anchor, a pull-back would move it before the fling is measured.
    motionState = kDragging;
    anchorAtCentre();
    motionState = kAnimating;
    showHorizontalIndicator();
    showVerticalIndicator();
    const float zoom = computeZoom(nullptr, nullptr);
    const float g = pageGap / zoom;
    const RowModel& m = rows();
    if (selector > 0 && velocityX != 0) {
      const float half = client().width() / zoom * 0.5f;
      const float travel = -velocityX * kFlingK / zoom;
      if (velocityX > 0) {
        // Room and travel are signed anchor changes, both negative towards the left edge. With
        // half 300, gap 10, anchor 400, zoom 1 and speed 1, room is -110 and travel about -637, so
        // the edge is met after about 110 ms.
        const float room = half - g - dragAnchorX;
        if (room > travel) flingTimeX = edgeTime(room, travel);
      } else {
        const float room = g + m.widestRow - dragAnchorX - half;
        if (room < travel) flingTimeX = edgeTime(room, travel);
      }
    }
    if (velocityY != 0) {
      const float half = client().height() / zoom * 0.5f;
      const float travel = -velocityY * kFlingK / zoom;
      const int32_t n = m.rowCount();
      const int32_t r = std::clamp(dragRow, 0, n - 1);
      if (velocityY > 0) {
        float room = half - g - dragAnchorY;
        // Each row above the anchor's row lets the view travel its height and one gap further.
        for (int32_t i = 0; i < r; ++i) room -= g + m.rowList[static_cast<size_t>(i)].height;
        if (room > travel) flingTimeY = edgeTime(room, travel);
      } else {
        float room = g + m.rowList[static_cast<size_t>(r)].height - dragAnchorY - half;
        for (int32_t i = r + 1; i < n; ++i) room += g + m.rowList[static_cast<size_t>(i)].height;
        if (room < travel) flingTimeY = edgeTime(room, travel);
      }
    }
  }
  invalidate();
}

// Recomputes the position from the release time and the drag anchor at each step, so late or
// uneven frames do not change the path.
void PageMotion::motionStep(float zoom) {
  if (motionState != kAnimating || !(zoom > 0)) return;
  uint32_t t = now() - motionTick;
  // One axis of the fling: the new anchor from the drag's anchor.
  auto fling = [&](float velocity, uint32_t edge, int32_t flingFlag, int32_t pullFlag, float from) {
    const float a0 = velocity * kFlingK / zoom;
    if (t > edge) {
      // Past the edge time runs ten times faster and the view moves a tenth as far.
      int64_t over = 10 * int64_t{t} - 9 * int64_t{edge};
      if (over > kFlingEnd) {
        over = kFlingEnd;
        // Swapping the fling flag for the pull-back flag while still animating is what lets
        // pullBack act on this axis.
        motionFlags = (motionFlags & ~flingFlag) | pullFlag;
      }
      const float a = a0 * std::sin(edge / kFlingK);
      const float b = a0 * std::sin(static_cast<float>(over) / kFlingK);
      return from - (a + (b - a) / 10);
    }
    if (t > kFlingEnd) {
      // The sine is at its peak here, so the view has slowed to rest. The lambda shares t and the
      // state by reference, so the vertical axis then sees the capped time.
      t = kFlingEnd;
      motionState = kIdle;
    }
    return from - a0 * std::sin(t / kFlingK);
  };
  if (motionFlags & kFlingX) {
    anchorX = fling(velocityX, flingTimeX, kFlingX, kPullBackX, dragAnchorX);
    showHorizontalIndicator();
  }
  if (motionFlags & kFlingY) {
    float y = fling(velocityY, flingTimeY, kFlingY, kPullBackY, dragAnchorY);
    int32_t row = dragRow;
    normalizeRowOffset(row, y, zoom);
    anchorY = y;
    if (row != rows().currentRow) rows().setCurrentRow(row);
    showVerticalIndicator();
  }
  armRedraw();
}

// Moves the view half of the remaining overscroll per frame. An over of -40 pixels at zoom 2
// raises the anchor by 10 units, which is 20 pixels, and leaves 20 for the next frame.
void PageMotion::pullBack(int32_t over, int32_t flag, float zoom) {
  if (over == 0) {
    motionFlags &= ~flag;
    // The state goes idle once no flag of either axis is left.
    if (motionState == kAnimating && motionFlags == 0) motionState = kIdle;
    return;
  }
  if (motionState == kIdle) {
    motionState = kAnimating;
    // Assigned, not added: a fling that ran to its end leaves its flag set, and animating with it
    // would run that fling again. From idle one axis claims the state, and the other waits until
    // it is idle again.
    motionFlags = flag;
  } else if (!(motionState == kAnimating && (motionFlags & flag))) {
    return;  // dragging, or a fling still runs on this axis
  }
  const float step = -0.5f * static_cast<float>(over) / zoom;
  if (flag == kPullBackX) {
    anchorX += step;
    showHorizontalIndicator();
  } else {
    anchorY += step;
    int32_t row = rows().currentRowIndex();
    normalizeRowOffset(row, anchorY, zoom);
    if (row != rows().currentRow) rows().setCurrentRow(row);
    showVerticalIndicator();
  }
  armRedraw();
}

// Returns how far the row must shift to rest, at most one gap of space at either side. With width
// 800, gap 10 and a row of 1000, an offset of 30 gives -20 and an offset of -250 gives 40.
int32_t PageMotion::horizontalOverscroll(int32_t xOff, int32_t rowWidth, const Rect& client, float zoom) {
  const int32_t w = client.width();
  int32_t over = 0;
  if (xOff > pageGap) {
    over = pageGap - xOff;
  } else if (int64_t{xOff} + rowWidth < w - pageGap) {
    over = clampPixels(int64_t{w} - pageGap - xOff - rowWidth);
  }
  pullBack(over, kPullBackX, zoom);
  return over;
}

int32_t PageMotion::verticalOverscroll(int32_t yOff, const Rect& client, float zoom) {
  const DocumentExtent extent = documentExtent(yOff, zoom);
  const int64_t h = client.height();
  const int64_t top = extent.top;
  const int64_t bottom = extent.bottom;
  int64_t over = 0;
  // A document shorter than the window rests centred: with height 600 and an extent of 100 to 400
  // the shift is 300 / 2 - 100 = 50.
  if (bottom - top < h) {
    over = (h - (bottom - top)) / 2 - top;
  } else if (top > 0) {
    over = -top;
  } else if (bottom < h) {
    over = h - bottom;
  }
  const int32_t o = clampPixels(over);
  pullBack(o, kPullBackY, zoom);
  return o;
}

void PageMotion::scrollStep(float direction) {
  RowModel& m = rows();
  // Stops any fling or pull-back, which would otherwise overwrite the step on the next frame.
  motionState = kIdle;
  if (m.rowList.empty()) return;
  const float zoom = computeZoom(nullptr, nullptr);
  const int32_t n = m.rowCount();
  const int32_t c = m.currentRowIndex();
  const float halfWindow = client().height() / zoom * 0.5f;
  const bool up = direction > 0;
  if (m.zoom < 0) {
    if (up && c > 0) m.setCurrentRow(c - 1);
    if (!up && c < n - 1) m.setCurrentRow(c + 1);
  } else {
    if (up) {
      // From an overscroll past the last row the step starts at the rest position.
      const float rest = m.rowList[static_cast<size_t>(c)].height - halfWindow;
      if (c == n - 1 && anchorY > rest) anchorY = rest;
      anchorY -= 100.0f / zoom * m.scale;
    } else {
      // An anchor of half a window puts the first row's top at the window's top; stepping down
      // from an overscroll starts there.
      if (c == 0 && anchorY < halfWindow) anchorY = halfWindow;
      anchorY += 100.0f / zoom * m.scale;
    }
    int32_t row = c;
    normalizeRowOffset(row, anchorY, zoom);
    if (row != m.currentRow) m.setCurrentRow(row);
  }
  showVerticalIndicator();
  invalidate();
}

// Keeps the document point under (x, y) in place: it notes the page there, rebuilds the rows at
// the new zoom, finds where the point landed and shifts the anchor by the difference.
void PageMotion::zoomAt(float factor, int32_t x, int32_t y) {
  RowModel& m = rows();
  if (m.rowList.empty() || !std::isfinite(factor) || !(factor > 0)) return;
  const Rect& c = client();
  RowPoint centre = clientToRowPoint(nullptr, Point{(c.left + c.right) / 2, (c.top + c.bottom) / 2});
  anchorX = centre.x;
  anchorY = centre.y;
  if (centre.row != m.currentRow) m.setCurrentRow(centre.row);
  const RowPoint at = clientToRowPoint(nullptr, Point{x, y});
  float fx = at.x;
  const float fy = at.y;
  // A rebuild can put pages into different rows, so the point is carried across as a page and not
  // as a row index.
  const float page = static_cast<float>(rowToPage(at.row, fx, true));
  float s = m.zoom;
  // A fit mode's selector is no magnification, so the effective zoom is taken from the layout,
  // with scale divided out because the selector is multiplied by it again below.
  if (s <= 0) {
    Point origin;
    s = computeZoom(nullptr, &origin) / m.scale;
  }
  m.setZoom(s * factor);
  m.setZoom(boundedZoomSelector(m.zoom));
  m.buildRows();
  const int32_t row = pageToRow(page, fx);
  m.setCurrentRow(row);
  // Clearing the starts makes the indicators fade in anew at the new zoom.
  hIndicatorStart = hIndicatorEnd = vIndicatorStart = vIndicatorEnd = 0;
  const Point landed = rowPointToClient(nullptr, row, fx, fy);
  const float zoom = m.scale * m.zoom;
  // If the point landed at 420 instead of 400 at zoom 2, the anchor grows by 10 and the content
  // moves back 20 pixels.
  anchorX += static_cast<float>(int64_t{landed.x} - x) / zoom;
  showHorizontalIndicator();
  anchorY += static_cast<float>(int64_t{landed.y} - y) / zoom;
  showVerticalIndicator();
}

void PageMotion::selectRow(int32_t row) {
  RowModel& m = rows();
  if (m.rowList.empty()) return;
  row = std::clamp(row, 0, m.rowCount() - 1);
  if (m.zoom < 0) {
    m.setCurrentRow(row);
  } else {
    const float zoom = computeZoom(nullptr, nullptr);
    const float h = m.rowList[static_cast<size_t>(row)].height;
    const int32_t height = client().height();
    // A row that fits with a gap above and below is centred. A taller one shows its top one gap
    // below the window's top: height 600, gap 10 and zoom 1 give an anchor of 290.
    if ((height - 2.0f * pageGap) / zoom > h) {
      anchorY = h * 0.5f;
    } else {
      anchorY = height / zoom * 0.5f - pageGap / zoom;
    }
    normalizeRowOffset(row, anchorY, zoom);
    if (row != m.currentRow) m.setCurrentRow(row);
  }
  invalidate();
  showVerticalIndicator();
}

void PageMotion::toggleFit(int32_t x, int32_t y) {
  RowModel& m = rows();
  if (m.rowList.empty()) return;
  const RowPoint at = clientToRowPoint(nullptr, Point{x, y});
  anchorX = at.x;
  anchorY = at.y;
  float fx = at.x;
  const float page = static_cast<float>(rowToPage(at.row, fx, true));
  if (m.zoom < 0) {
    // A negative selector goes to 0. Zero, or a magnification whose layout equals the fit page
    // layout, goes to -1, and other magnifications go to 0.
    m.setZoom(0);
  } else if (m.zoom == 0 || m.zoomLayout == m.fitPageLayout) {
    m.setZoom(-1);
  } else {
    m.setZoom(0);
  }
  m.buildRows();
  const int32_t row = pageToRow(page, fx);
  m.setCurrentRow(row);
  anchorX = fx;
  hIndicatorStart = hIndicatorEnd = vIndicatorStart = vIndicatorEnd = 0;
  invalidate();
  if (gestureFlags & kNavigating) releaseInput();
  // The contact count is kept, so if fingers stay down the next move finds no gesture running and
  // starts a new one.
  gestureFlags = 0;
}

void PageMotion::touchDown(uint32_t id, float x, float y) {
  touchPoints[id] = TouchPoint{2, x, y};
  trackTouchGesture();
}

void PageMotion::touchMove(uint32_t id, float x, float y) {
  auto found = touchPoints.find(id);
  if (found == touchPoints.end() || found->second.state != 2) return;
  found->second.x = x;
  found->second.y = y;
  trackTouchGesture();
}

void PageMotion::touchUp(uint32_t id) {
  // Erased before tracking, so the gesture sees the contacts that remain.
  if (touchPoints.erase(id) == 0) return;
  trackTouchGesture();
}

// Reduces the contacts to the diagonal and centre of their bounding box: (100, 100) and (400, 500)
// give a span of 500 about (250, 300). An event that changes the count updates the bookkeeping;
// later ones with the same count start, pan or pinch.
void PageMotion::trackTouchGesture() {
  int32_t count = 0;
  float minX = 2147483648.0f, minY = 2147483648.0f;
  float maxX = -2147483648.0f, maxY = -2147483648.0f;
  for (const auto& [id, p] : touchPoints) {
    if (p.state != 2) continue;
    ++count;
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  const float span = std::sqrt((maxX - minX) * (maxX - minX) + (maxY - minY) * (maxY - minY));
  const float cx = (maxX + minX) * 0.5f;
  const float cy = (maxY + minY) * 0.5f;
  if (count != gestureCount) {
    if (count == 0) {
      if ((gestureFlags & kNavigating) && holdsCapture()) endDrag();
      gestureFlags = 0;
    } else if (gestureFlags & kNavigating) {
      if (count == 1) gestureFlags &= ~(kPinching | kPanOnly);
      // A finger added or lifted makes the centre jump, so the drag restarts from the new centre
      // instead of panning by that jump. Down to one finger, the pinch and pan locks are dropped
      // first.
      if (!(gestureFlags & kPinching)) beginDrag(truncPixels(cx), truncPixels(cy));
    }
    gestureCount = count;
    return;
  }
  if (count == 0) return;
  if (!(gestureFlags & kNavigating)) {
    gestureSpan = span;
    gestureFlags = kNavigating;
    gestureX = cx;
    gestureY = cy;
    gestureTick = now();
    beginDrag(truncPixels(gestureX), truncPixels(gestureY));
    return;
  }
  const float scale = rows().scale;
  if (count > 1 && !(gestureFlags & (kPinching | kPanOnly))) {
    if (now() - gestureTick >= kPinchWindow) {
      // Once the window has passed without a pinch, the gesture stays a pan until one finger
      // remains or it ends.
      gestureFlags |= kPanOnly;
    } else if (std::fabs(gestureSpan - span) > kPinchSpan * scale) {
      gestureFlags |= kPinching;
      // Zooming starts from the span at which the pinch engaged, so the change that triggered it
      // causes no jump in size.
      gestureSpan = span;
    }
  }
  if (gestureFlags & kPinching) {
    // Small changes build up against the last span used until they exceed one pixel x scale. A
    // span going from 200 to 220 zooms by 1.1 about the last centre recorded before the pinch; the
    // positive test guards the division.
    if (std::fabs(gestureSpan - span) > scale && gestureSpan > 0) {
      zoomAt(span / gestureSpan, truncPixels(gestureX), truncPixels(gestureY));
      gestureSpan = span;
    }
  } else {
    dragTo(truncPixels(cx), truncPixels(cy));
    gestureX = cx;
    gestureY = cy;
  }
}

}  // namespace reader::model
