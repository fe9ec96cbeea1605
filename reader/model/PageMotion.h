// The page view's motion: drags, flings that ease out along a sine and overrun the
// document's edges damped, the pull-back of an overscrolled view, wheel steps, zooming
// about a point, jumping to a row, the double click's fit toggle, the fading scroll
// indicators, the touch gesture (pan and pinch) and the page hit test. Portable: the
// window supplies the clock and the redraw, capture and invalidation hooks. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "reader/model/PageLayout.h"

namespace reader::model {

class PageMotion : public PageLayout {
 public:
  // Milliseconds per radian: sin(t / K) rises to its maximum over about 1000 ms.
  static constexpr float kFlingK = 636.9426f;
  static constexpr uint32_t kFlingEnd = 1000;
  static constexpr uint32_t kNoEdge = 0x0FFFFFFF;
  static constexpr uint32_t kIndicatorTime = 1000;
  static constexpr uint32_t kIndicatorFade = 500;

  enum State : int32_t { kIdle = 0, kAnimating = 1, kDragging = 2 };
  enum Flags : int32_t { kPullBackX = 1, kPullBackY = 2, kFlingX = 4, kFlingY = 8 };
  enum Gesture : int32_t { kNavigating = 0x1000, kPinching = 0x10, kPanOnly = 0x100 };

  struct TouchPoint {
    int32_t state = 2;
    float x = 0;
    float y = 0;
  };

  explicit PageMotion(RowModel& rows) : PageLayout(rows) {}

  // The tick count in milliseconds (GetTickCount on Windows; a fake in the tests).
  std::function<uint32_t()> clock;

  void beginDrag(int32_t x, int32_t y);
  void dragTo(int32_t x, int32_t y);
  void endDrag();
  // A wheel notch or a page step: above 0 up, otherwise down; always 100 pixels x scale.
  void scrollStep(float direction);
  void zoomAt(float factor, int32_t x, int32_t y);
  void selectRow(int32_t row);
  // Fit page <-> fit width, the clicked point brought to the window's centre.
  void toggleFit(int32_t x, int32_t y);

  void showHorizontalIndicator();
  void showVerticalIndicator();
  // An indicator's alpha at now: fades in and out over 500 ms; -1 once past its end.
  static int32_t indicatorAlpha(uint32_t start, uint32_t end, uint32_t now);
  // The thumb of each indicator along its track, in client pixels (x1..x2 / y1..y2).
  struct Thumb {
    float from = 0;
    float to = 0;
  };
  Thumb horizontalThumb(const Rect& client, float zoom) const;
  Thumb verticalThumb(const Rect& client, float zoom) const;

  // The touch gesture over the contacts that are down (navigation).
  void touchDown(uint32_t id, float x, float y);
  void touchMove(uint32_t id, float x, float y);
  void touchUp(uint32_t id);
  void trackTouchGesture();

  // The page under client point (x, y) in the layout in force: its rectangle and value
  // (page index; k + 0.5 for a right half). Fit page looks at the current row only.
  bool hitTestPage(const Rect& client, Rect& pageRect, float& pageValue, int32_t x, int32_t y);

  int32_t motionState = kIdle;
  int32_t motionFlags = 0;
  int32_t dragRow = 0;
  float dragAnchorX = 0;
  float dragAnchorY = 0;
  int32_t dragStartX = 0;
  int32_t dragStartY = 0;
  int32_t dragLastX = 0;
  int32_t dragLastY = 0;
  uint32_t motionTick = 0;
  uint32_t flingTimeX = kNoEdge;
  uint32_t flingTimeY = kNoEdge;
  float velocityX = 0;  // pixels per millisecond
  float velocityY = 0;
  uint32_t hIndicatorStart = 0;
  uint32_t hIndicatorEnd = 0;
  uint32_t vIndicatorStart = 0;
  uint32_t vIndicatorEnd = 0;

  std::map<uint32_t, TouchPoint> touchPoints;
  int32_t gestureCount = 0;
  int32_t gestureFlags = 0;
  float gestureSpan = 0;
  float gestureX = 0;
  float gestureY = 0;
  uint32_t gestureTick = 0;

 protected:
  // A further frame is needed (the window's one-shot redraw timer).
  virtual void armRedraw() {}
  virtual void invalidate() {}
  virtual void captureInput() {}
  virtual void releaseInput() {}
  virtual bool holdsCapture() const { return true; }

  void motionStep(float zoom) override;
  int32_t horizontalOverscroll(int32_t xOff, int32_t rowWidth, const Rect& client, float zoom) override;
  int32_t verticalOverscroll(int32_t yOff, const Rect& client, float zoom) override;

 private:
  uint32_t now() const { return clock ? clock() : 0; }
  // Re-anchors at the window's centre: that row current, the drag anchors set from it.
  void anchorAtCentre();
  void pullBack(int32_t over, int32_t flag, float zoom);
  // The time at which a fling of anchor change D reaches room: asin(room / D) x K.
  static uint32_t edgeTime(float room, float travel);
  enum RowHit { kHidden, kShown, kHit };
  RowHit hitRow(int32_t row, const Rect& client, int32_t x, int32_t y, float zoom, Point origin, Rect& pageRect,
                float& pageValue) const;
};

}  // namespace reader::model
