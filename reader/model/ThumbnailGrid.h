// The thumbnail grid's state without a window: the panel's width and side, the scroll
// that follows the current row, the red frame that slides to it, and the gestures (tap,
// drag, fling, wheel) in the panel's client pixels. Ticks are passed in (milliseconds,
// wrapping like GetTickCount). The painter and the panels are the Windows side; they
// learn what to do through the hooks. UI thread only.
#pragma once

#include <cstdint>
#include <limits>

#include "reader/model/GridGeometry.h"
#include "reader/model/PageLayout.h"
#include "reader/model/RowModel.h"

namespace reader::model {

class ThumbnailGrid : public RowModel {
 public:
  static constexpr int32_t kMinPanelWidth = 120;
  static constexpr int32_t kMaxPanelWidth = 4096;
  static constexpr int32_t kScrollToCurrent = std::numeric_limits<int32_t>::max();
  static constexpr uint32_t kTapMs = 500;
  static constexpr uint32_t kFlingMs = 1000;
  static constexpr int32_t kGestureSlop = 50;  // pixels: a tap's reach, a resize's start

  // The DPI scale of the panel showing the grid: the frame moves back to the current row.
  void setScale(float s);
  // A panel takes the grid (attached = true) or lets it go: the scroll jumps to the
  // current row at the next paint and any gesture ends.
  void resetForPanel();

  // Panel width from the panel's resize (pixels) or a stored value (units); clientWidth
  // is the frame's client width, 0 when unknown. Both clamp to 120..4096 units.
  void setPanelWidthPixels(int32_t px, int32_t clientWidth);
  void setPanelWidth(int32_t units, int32_t clientWidth);
  // The page view's client rectangle on the screen.
  void setArea(const Rect& r);
  // trunc(panelWidth x scale) and the grip beside it, trunc(dlgFrame x scale).
  int32_t panelWidthPixels() const;
  int32_t gripWidth() const;

  // One paint's layout of paint: the geometry, the scroll moved one step (jump, ease,
  // fling) and the frame one step towards the current row. Asks for another paint
  // (requestRedraw) while something still moves.
  GridGeometry layoutPaint(const Rect& paint, uint32_t now);
  // The red frame as drawn at the last layout (scrolled); empty without rows.
  Rect drawnSelection() const;

  void onDown(int32_t x, int32_t y, uint32_t now);
  void onMove(int32_t x, int32_t y, uint32_t now);
  void onUp(int32_t threshold, int32_t x, int32_t y, uint32_t now);
  void onWheel(int32_t steps, uint32_t now);
  // The row under a point of the last paint (not clamped: selectRow clamps); false
  // before the first paint or without rows.
  bool rowAt(int32_t x, int32_t y, int32_t* row) const;

  bool following() const { return gestureTick == 0; }
  bool flinging() const { return fling != 0; }

  int32_t panelWidth = 400;  // units of 96 dpi
  int32_t rows = 2;          // "1 row" .. "10 rows"
  int32_t rightSide = 0;
  Rect area;
  int32_t scrollY = 0;
  Rect selectionRect;  // unscrolled
  Rect paintRect;
  int32_t columns = 1;
  int32_t rowPitch = 1;
  int32_t downX = 0;
  int32_t downY = 0;
  int32_t lastY = 0;
  uint32_t downTick = 0;
  uint32_t gestureTick = 0;  // 0: following the current row
  float velocity = 0;        // pixels per millisecond, positive when the finger moves down
  int32_t flingStart = 0;
  int32_t fling = 0;  // a fling runs (a fling may start at scroll 0)
  int32_t dlgFrame = 3;  // SM_CXDLGFRAME at 96 dpi, the grip's width

 protected:
  // The hooks of the attached panel.
  virtual bool panelAttached() const { return false; }
  virtual void requestRedraw() {}
  virtual void invalidatePanel() {}
  virtual void panelLayout(int32_t widthPx, const Rect& area) {
    (void)widthPx;
    (void)area;
  }
  virtual void rowChosen() {}

  void rowsRebuilt() override;
  void currentRowChanged() override;

 private:
  void storePanelWidth(int32_t units);
  int32_t scrollLimit() const;

  GridGeometry last_;
};

}  // namespace reader::model
