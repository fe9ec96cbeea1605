// The live stroke every pen shares, for its point type: one point array per contact,
// the worker's process (smoothing, mapping to page coordinates, rendering each new point
// and re-applying the eraser points over it), the redraw after a cancel, and the object
// the contacts become at commit.
//
// How a pen's stroke plugs in (Point is its point record):
// - Derive from PenStroke<Point>; in the constructor build the live renderer on the
//   worker's coverage bitmap (building it clears that bitmap) and hand it to setDrawable.
// - Implement the hooks: addInput (what one input point appends to its contact and how it
//   is rendered), renderPoints (a range of one contact's points, for the redraw after a
//   cancel), cancelMargin (the line's radius plus rim), newObject (the empty page object
//   with the stroke's style) and isOwnToolInfo.
// - Build the stroke with Stroke::make<Pen>(worker, ...) from the pen's ToolInfo.
#pragma once

#include <cstdint>
#include <map>

#include "classlib/CArray.h"
#include "platform/IRect.h"
#include "platform/InputPt.h"
#include "platform/PointF.h"
#include "platform/stroke/engine/LineInfo.h"
#include "platform/stroke/engine/PenDrawable.h"
#include "platform/stroke/engine/PenObject.h"
#include "platform/stroke/engine/PenStrokeBase.h"

namespace quillora {
namespace stroke {

template <class Point>
class PenStroke : public PenStrokeBase {
 public:
  // The points of one contact id.
  struct ContactPoints {
    float lastX;   // the last input point after smoothing, view pixels
    float lastY;
    int32_t active;  // 1 while the contact is down
    CArray<Point> points;  // page coordinates; flag 1 on the last point of each touch
  };

  // Ends the contact's touch that is under way: its points still queued are dropped
  // (Stroke::cancel) and the points it rendered are removed; the worker's next pass
  // clears their area (plus the line's margin) and redraws the other contacts there.
  // The contact's earlier touches stay. Nothing for a contact that is not down.
  void cancel(uint32_t id, uint32_t tick) override;

  // A line of the style's width and the renderer's colour from the last point inked; none
  // without a colour.
  bool inkTail(uint32_t id, InkTail* tail) override;

  // A copy of the contact's points (empty for none), for diagnostics and tests. UI thread.
  CArray<Point> pointsOf(uint32_t id) {
    os::MutexLock lock(renderMutex());
    const auto it = contacts_.find(static_cast<uint8_t>(id));
    return it == contacts_.end() ? CArray<Point>() : it->second.points;
  }

 protected:
  using PenStrokeBase::PenStrokeBase;

  // ---- What each pen supplies; worker thread. ----
  // Appends what the input point gives (x, y: page coordinates after smoothing; the
  // last point of a touch carries flag 1) to contact.points and renders it. The box drawn
  // in coverage pixels (empty for nothing).
  virtual IRect addInput(ContactPoints& contact, const InputPt& input, float x, float y) REQUIRES(renderMutex()) = 0;
  // Renders points [first, first + count) (to the end for count < 0) of one contact;
  // clip comes in as the clip and goes out as the box drawn.
  virtual void renderPoints(const CArray<Point>& points, int first, int count, IRect& clip) REQUIRES(renderMutex()) = 0;
  // The margin around removed points that the redraw after a cancel clears: the line's
  // radius plus the renderer's rim, coverage pixels.
  virtual float cancelMargin() REQUIRES(renderMutex()) = 0;
  // A page object of the pen without points, with the stroke's style. UI thread.
  virtual Ptr<PenObject<Point>> newObject() = 0;

  int process() override;
  Ptr<document::QuilloraObject> buildObject() override REQUIRES(renderMutex());
  // The last point the worker inked of a contact that is down (view pixels, after the
  // smoothing); false for a contact that is not down or has none yet. Any thread.
  bool lastInked(uint32_t id, float* x, float* y);

  // The contacts, for a pen whose hooks need all of them (the widest point of every
  // contact, say).
  std::map<uint8_t, ContactPoints>& contacts() REQUIRES(renderMutex()) { return contacts_; }

 private:
  // The redraw after a cancel: the removed points' area cleared and every contact drawn
  // again inside it; the box redrawn (empty for none).
  IRect redrawCancelled() REQUIRES(renderMutex());

  std::map<uint8_t, ContactPoints> contacts_ GUARDED_BY(renderMutex());
};

template <class Point>
int PenStroke<Point>::process() {
  if (isReleased()) return 1;
  while (isBound()) {
    os::MutexLock lock(renderMutex());
    const IRect redrawn = redrawCancelled();
    if (!redrawn.isEmpty()) {
      growContactBox(0, redrawn);
      requestUpdate(0);
    }
    InputPt input;
    if (!popPoint(input)) {
      for (const auto& entry : contacts_) {
        if (entry.second.active) return 1;
      }
      return 0;
    }
    float x = input.x;
    float y = input.y;
    auto it = contacts_.find(input.id);
    if (it == contacts_.end()) {
      // Also a point whose contact a cancel removed: it starts a touch of its own.
      it = contacts_.emplace(input.id, ContactPoints{x, y, 0, CArray<Point>()}).first;
    } else if (!input.isFirst()) {
      x = (it->second.lastX + x) * 0.5f;
      y = (it->second.lastY + y) * 0.5f;
    }
    ContactPoints& contact = it->second;
    contact.lastX = x;
    contact.lastY = y;
    contact.active = input.isLast() ? 0 : 1;
    const PointF page = mapping().map(x, y);
    const IRect box = addInput(contact, input, page.x, page.y);
    if (box.isEmpty()) continue;
    // Erased while live stays erased under new ink.
    eraseKeptPath(box);
    growDirty(input.id, box);
    requestUpdate(input.id);
  }
  return 1;
}

template <class Point>
bool PenStroke<Point>::lastInked(uint32_t id, float* x, float* y) {
  os::MutexLock lock(renderMutex());
  const auto it = contacts_.find(static_cast<uint8_t>(id));
  if (it == contacts_.end() || !it->second.active || it->second.points.IsEmpty()) return false;
  *x = it->second.lastX;
  *y = it->second.lastY;
  return true;
}

template <class Point>
bool PenStroke<Point>::inkTail(uint32_t id, InkTail* tail) {
  const auto* pen = dynamic_cast<const PenDrawable*>(drawable());
  const LineInfo* style = lineInfo();
  if (!pen || !style || pen->colour() >> 24 == 0 || !lastInked(id, &tail->x, &tail->y)) return false;
  tail->radius = style->width() * pen->scale() * 0.5f;
  tail->colour = pen->colour();
  return true;
}

template <class Point>
IRect PenStroke<Point>::redrawCancelled() {
  IRect box = takeCancelBox(cancelMargin());
  if (box.isEmpty()) return box;
  if (wCalcBitmap8* coverage = drawable() ? drawable()->coverage() : nullptr) {
    coverage->FillRect(box.left, box.top, box.right - box.left, box.bottom - box.top, 0);
  }
  for (auto& entry : contacts_) {
    IRect clip = box;
    renderPoints(entry.second.points, 0, -1, clip);
  }
  eraseKeptPath(box);
  return box;
}

template <class Point>
void PenStroke<Point>::cancel(uint32_t id, uint32_t tick) {
  const bool underWay = acceptsInput() && isDown(id);
  Stroke::cancel(id, tick);
  if (!underWay) return;
  {
    os::MutexLock lock(renderMutex());
    const auto it = contacts_.find(static_cast<uint8_t>(id));
    if (it == contacts_.end()) return;
    CArray<Point>& points = it->second.points;
    // The touch under way: the points after the last one that ended a touch.
    int start = points.GetSize();
    while (start > 0 && points[start - 1].flag == 0) --start;
    for (int i = start; i < points.GetSize(); ++i) growCancelBox(points[i].x, points[i].y);
    points.RemoveAt(start, points.GetSize() - start);
    it->second.active = 0;
    if (points.IsEmpty()) contacts_.erase(it);
  }
  // The base's wake may have found no redraw to do yet; with another contact still down
  // the worker would then wait for that contact's next point.
  wakeWorker(tick);
}

template <class Point>
Ptr<document::QuilloraObject> PenStroke<Point>::buildObject() {
  Ptr<PenObject<Point>> object;
  for (auto& entry : contacts_) {
    CArray<Point>& points = entry.second.points;
    if (points.IsEmpty()) continue;
    points[points.GetUpperBound()].flag = 1;
    if (!object) object = newObject();
    for (const Point& p : points) object->addPoint(p);
  }
  return object;
}

}  // namespace stroke
}  // namespace quillora
