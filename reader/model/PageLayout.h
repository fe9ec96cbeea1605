// The page view's geometry: the zoom of the selector, where the current row stands in
// the window, the rectangles of a row's pages, the part of a page worth rendering and the
// conversions between client pixels, row points and page points. All rectangles are
// client rectangles in pixels; page units are the row model's. UI thread only.
#pragma once

#include <cstdint>

#include "reader/model/RowModel.h"

namespace reader::model {

struct Rect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  int32_t width() const { return right - left; }
  int32_t height() const { return bottom - top; }
  bool empty() const { return right <= left || bottom <= top; }
  bool intersects(const Rect& other) const;
  friend bool operator==(const Rect& a, const Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  }
};

struct Point {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }
};

// A point in row coordinates: page units from the left edge of the row area and from
// the top of the row.
struct RowPoint {
  int32_t row = 0;
  float x = 0;
  float y = 0;
};

// Where the document stands vertically: from one gap above the first row to one gap
// below the last, in client pixels.
struct DocumentExtent {
  int32_t top = 0;
  int32_t bottom = 0;
};

// The rows a paint of the client passes over: from `first` (its top at firstTop) to `last`.
struct VisibleRows {
  int32_t first = 0;
  int32_t firstTop = 0;
  int32_t last = -1;  // below first when there are no rows
};

class PageLayout {
 public:
  explicit PageLayout(RowModel& rows) : rows_(rows) {}  // rows not owned
  virtual ~PageLayout() = default;

  // The zoom (pixels per page unit) of the selector in force. With an origin, also runs
  // one motion step and gives the client point of the current row area's top-left corner.
  // A null client means client().
  float computeZoom(const Rect* client, Point* origin);

  // The extent of the document when the current row's top is at yOff.
  DocumentExtent documentExtent(int32_t yOff, float zoom) const;

  // The rectangle of page `page` in a row whose area has its top-left corner at (x, y);
  // true when it is visible in the client. halfPageRect gives the shown half's width.
  bool halfPageRect(int32_t page, Rect& out, const Rect& client, int32_t x, int32_t y, float zoom) const;
  bool singlePageRect(int32_t page, Rect& out, const Rect& client, int32_t x, int32_t y, float zoom) const;
  // The pages of a two-page row whose first page is `first` (-1 for the lone first page)
  // and whose height is rowHeight: bit 1 the left page is visible, bit 2 the right one.
  int32_t pagePairRects(int32_t first, Rect& left, Rect& right, const Rect& client, int32_t x, int32_t y, float zoom,
                        float rowHeight) const;

  // The part of a page worth rendering: whole tiles anchored at the page's corner
  // covering the visible part and half a tile around it, cut at the client and the page.
  Rect renderRect(const Rect& page, const Rect& client) const;

  // The rows that reach into the client when the current row's area has its top-left
  // corner at origin: the walk from the current row stops at the client's edges, so a long
  // document costs only the rows in view.
  VisibleRows visibleRows(const Rect& client, Point origin, float zoom) const;

  // Moves (row, y) so that y lies within its row and the gap below it, except before
  // the first row (negative) and on the last row (any size).
  void normalizeRowOffset(int32_t& row, float& y, float zoom) const;

  RowPoint clientToRowPoint(const Rect* client, Point point);
  Point rowPointToClient(const Rect* client, int32_t row, float x, float y);

  // Page point (x from the page's left edge) to row point (x from the row area's left
  // edge) and back. Row 0 / page 0 when there is none.
  int32_t pageToRow(float page, float& x) const;
  int32_t rowToPage(int32_t row, float& x, bool clamp) const;

  // The selector's bounds: the widest row at least 80 selector units, at most 10000.
  float boundedZoomSelector(float selector) const;

  // A new DPI scale; the gap follows it while gaps are on (10 pixels at scale 1).
  void setScale(float scale);

  RowModel& rows() { return rows_; }
  const RowModel& rows() const { return rows_; }
  const Rect& client() const { return client_; }
  void setClient(const Rect& client) { client_ = client; }

  int32_t pageGap = 10;  // pixels between rows and around the document; 0 when gaps are off
  float anchorX = 0;     // free zoom: x shown at the window's centre, from the row area's left
  float anchorY = 0;     // y shown at the window's centre, from the current row's top

 protected:
  // The motion of the page view: one step of a running fling or pull-back, before the
  // current row is placed.
  virtual void motionStep(float zoom) { (void)zoom; }
  // The overscroll to pull back; half of it is added to the row's origin.
  virtual int32_t horizontalOverscroll(int32_t xOff, int32_t rowWidth, const Rect& client, float zoom) {
    (void)xOff, (void)rowWidth, (void)client, (void)zoom;
    return 0;
  }
  virtual int32_t verticalOverscroll(int32_t yOff, const Rect& client, float zoom) {
    (void)yOff, (void)client, (void)zoom;
    return 0;
  }

 private:
  float rowHeight(int32_t row) const;
  // Pixel height of a row and the gap below it: the step from one row's top to the next.
  int64_t rowStep(int32_t row, float zoom) const;

  RowModel& rows_;  // not owned
  Rect client_;
};

}  // namespace reader::model
