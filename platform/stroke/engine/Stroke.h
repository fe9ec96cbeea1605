// Base of every live tool stroke (the pens, eraser, indicator, select and crop tools):
// the binding to its worker, the queue of input points from the UI thread to the worker
// thread, the per-contact down state, the dirty boxes that tell the view what to redraw,
// the view-to-page mapping, and the stroke's two locks.
//
// How a derived stroke plugs in:
// - Build it with Stroke::make<T>(worker, ...), never with a bare new: make binds the
//   stroke to its worker only once it is fully built, so the worker thread never sees a
//   half-built stroke.
// - Override process() (worker thread): pop points with popPoint while isBound(), render
//   each under renderMutex(), grow the boxes with growDirty and ask for the redraw with
//   requestUpdate. Return non-zero while a contact is still down, 0 when none is.
// - Override onDraw (UI thread, renderMutex held by draw), commit and control; override
//   cancel (calling Stroke::cancel first) to drop the contact's own state; override free
//   to report what is still due (reportLastUpdateAndRelease), then call Stroke::free.
//
// Lock order, outermost first: this stroke's renderMutex, its worker's mutex, the count
// mutex. The input lock guards the queue alone and nests inside anything.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <utility>

#include "classlib/CArray.h"
#include "os/EventLock.h"
#include "os/Mutex.h"
#include "os/ThreadAnnotations.h"
#include "os/Types.h"
#include "platform/IRect.h"
#include "platform/InputPt.h"
#include "platform/JObject.h"
#include "platform/Matrix23.h"
#include "platform/document/QuilloraPoint.h"

namespace quillora {
namespace bitmap {
class wSingleBufferBitmap;
}
namespace document {
class QuilloraArchive;
}
namespace stroke {

class StrokeWorker;
class StrokeNotifyHandler;

class Stroke : public JObject {
 public:
  // Update levels: 0..255 name the dirty box of one contact id, 256 the overall box.
  static constexpr int kContactLevels = 256;
  static constexpr int kOverallLevel = 256;
  static constexpr int kLevelCount = 257;
  // The layer bits of the views' two layer bitmaps (draw's layer argument).
  static constexpr int kInkLayer = 0x80;
  static constexpr int kBackLayer = 0x01;

  // Builds a T (derived from Stroke) with args and binds it to the worker it was built
  // with: it becomes the worker's bound stroke, which the worker thread runs. UI thread,
  // holding no stroke's or worker's lock (see the constructor).
  template <class T, class... Args>
  static Ptr<T> make(Args&&... args) {
    Ptr<T> stroke(new T(std::forward<Args>(args)...));
    stroke->bindToWorker();
    return stroke;
  }

  // Does not report anything and never calls the worker: the last reference may go
  // while the count mutex is held. A bound stroke cannot reach here (the worker holds it).
  ~Stroke() override;

  // ---- Input, UI thread. Ignored once freed or released, and without a worker. ----
  // Each queued point wakes the worker, which then waits for more input without limit
  // while a contact is down, and the tool's release delay from this tick once none is.
  // Queues the contact's first point (an ordinary one when the contact is down already).
  virtual void down(uint32_t id, float x, float y, float size, uint32_t tick);
  // Queues a point of a contact that is down; otherwise nothing happens.
  virtual void move(uint32_t id, float x, float y, float size, uint32_t tick);
  // Queues the last point of a contact that is down; otherwise nothing happens.
  virtual void up(uint32_t id, float x, float y, float size, uint32_t tick);
  // Ends a contact that is down without drawing more of it: its points still queued are
  // dropped (they are never rendered or stored). A contact that is not down is left
  // alone. Derived strokes drop the contact's own state after calling this.
  virtual void cancel(uint32_t id, uint32_t tick);

  // ---- The view, UI thread. ----
  // Takes and resets a dirty box: 0..255 of that contact id, 256 the overall box. Any
  // other level is traced and gives the empty box. Takes renderMutex.
  virtual IRect takeDirtyRect(int level);
  // Draws the stroke onto one of the view's layer bitmaps (layer kInkLayer or kBackLayer)
  // inside area, shifted by (dx, dy): onDraw under renderMutex, so the composite never
  // reads a coverage bitmap the worker is writing.
  void draw(bitmap::wSingleBufferBitmap* target, int layer, document::QuilloraArchive* archive, IRect& area,
            int dx, int dy);
  // Draws cursors and markers over the view; on return area is the box drawn (empty when
  // nothing). onDrawOverlay under renderMutex.
  void drawOverlay(bitmap::wSingleBufferBitmap* target, IRect& area, int dx, int dy);
  // Turns the finished contacts into document objects (Stroke_OnStroke calls it).
  virtual void commit(document::QuilloraArchive* archive) = 0;
  // Tool-specific commands; code -1 asks whether the stroke belongs to the ToolInfo arg.
  virtual int control(int code, JObject* arg) = 0;
  // An eraser path handed over while the stroke is live (page coordinates). Base: nothing.
  virtual void applyEraserPath(const CArray<document::QuilloraWidthPoint>& path);
  // What the view may draw ahead of the stroke's own ink for a contact that is down,
  // until the stroke catches up: a line of that radius and colour (view pixels, ARGB)
  // from the last point the stroke inked (x, y) to the newest input. It is drawn on the
  // screen alone, never into the coverage, the points or the record.
  struct InkTail {
    float x, y;
    float radius;
    uint32_t colour;
  };
  // UI thread. Base: false, no tail (a tool whose ink a plain line would misstate).
  virtual bool inkTail(uint32_t id, InkTail* tail);
  // After the view redrew level (dispatchUpdate), unless a newer update of it is posted.
  // Base: nothing, 0.
  virtual int onUpdated(int level);
  // Ends the stroke's life with its worker, once: unbinds it, after which input is
  // ignored and the worker thread no longer runs it (the call waits for the worker to
  // finish the point it is rendering). Derived strokes first report what is still due
  // (reportLastUpdateAndRelease). UI thread, holding neither this stroke's renderMutex
  // nor its worker's mutex.
  virtual void free();

  // ---- State. ----
  // Any thread: reported released (set before the view is told), freed. While the worker
  // thread tries a release report that the UI queue refuses, the mark is set and given
  // back; what must not miss a release (reportStroke, ReleaseStroke) reads it under the
  // worker's mutex.
  bool isReleased() const { return released_.load(std::memory_order_acquire) != 0; }
  bool isFreed() const { return freed_.load(std::memory_order_acquire) != 0; }
  // UI thread: whether input reaches the stroke (it has a worker and is neither freed nor
  // released). A view whose tool stroke no longer accepts input starts a new one: points
  // given to a released stroke would never be drawn.
  bool acceptsInput() const { return boundWorker_ != nullptr && !isReleased(); }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  int32_t releaseDelay() const { return releaseDelay_; }
  // View pixels to page coordinates, copied from the worker when the stroke was built.
  const Matrix23& mapping() const { return mapping_; }
  // The worker given at construction (kept until the stroke is destroyed); may be null.
  StrokeWorker* worker() const { return workerRef_.get(); }
  // UI thread: the contact's down state and the number of contacts down.
  bool isDown(uint32_t id) const { return contactDown_[id & 0xFF] != 0; }
  int32_t downCount() const { return downCount_; }

 protected:
  // UI thread. Built with the worker the stroke will run on (or null: then it ignores
  // input), the view bitmap's size and the tool's release delay (ms; negative waits for
  // ever). Takes the worker's current bound stroke out of its hands, reporting it released
  // when that is still due, and waits until the worker thread has left it: the derived
  // constructor may then clear the worker's shared coverage bitmap. Holding no stroke's or
  // worker's lock.
  Stroke(StrokeWorker* worker, int32_t width, int32_t height, int16_t releaseDelay);

  // ---- For process, worker thread. ----
  // Renders what was queued. Called by the worker thread outside every lock, on each
  // wake while the stroke is bound. Loop while isBound(): a stroke freed or replaced by
  // the view stops being run. Return non-zero while a contact is down (the worker then
  // waits for input without limit), 0 when none is (it waits the release delay).
  virtual int process() = 0;
  // Whether the worker still runs this stroke. Any thread.
  bool isBound() const { return bound_.load(std::memory_order_acquire); }
  // Takes the oldest queued point; false when the queue is empty. Any thread.
  bool popPoint(InputPt& out);

  // ---- Dirty boxes. ----
  // Grows the box of contact id and the overall box by box (nothing for an empty box).
  void growDirty(uint32_t id, const IRect& box) REQUIRES(renderMutex_);
  // Grows the box of one contact level (0..255) alone: a redraw that concerns the whole
  // stroke grows level 0.
  void growContactBox(int level, const IRect& box) REQUIRES(renderMutex_);
  // The box of one contact level (0..255), as the next update of that level takes it.
  const IRect& contactBox(int level) const REQUIRES(renderMutex_) {
    return contactBox_[static_cast<size_t>(level & 0xFF)];
  }
  const IRect& overallBox() const REQUIRES(renderMutex_) { return overallBox_; }

  // Guards the derived render state, the coverage bitmap while this stroke renders into
  // it, and the dirty boxes. Recursive.
  os::Mutex& renderMutex() const RETURN_CAPABILITY(renderMutex_) { return renderMutex_; }

  // ---- Notifications through the worker. ----
  // Posts an update of level to the view (any thread; process calls it for the contact
  // it rendered). Nothing without a worker.
  void requestUpdate(int level);
  // What a derived free reports before it unbinds: the overall box when it is not empty
  // (an update of level 256), then the release when it was not reported yet. On the UI
  // thread both reach the view at once. Holding neither renderMutex nor the worker's mutex.
  void reportLastUpdateAndRelease();

  // ---- Drawing, UI thread. ----
  virtual void onDraw(bitmap::wSingleBufferBitmap* target, int layer, document::QuilloraArchive* archive, IRect& area,
                      int dx, int dy) REQUIRES(renderMutex_) = 0;
  // Base: draws nothing and sets area to the empty box.
  virtual void onDrawOverlay(bitmap::wSingleBufferBitmap* target, IRect& area, int dx, int dy) REQUIRES(renderMutex_);

  // Tells the worker that input arrived at tick. A derived stroke that leaves the worker
  // work of its own outside the queue (the redraw after a cancel) wakes it again once that
  // work is in place: the wake of the base's input call may already have been used up.
  void wakeWorker(uint32_t tick);

 private:
  friend class StrokeWorker;
  friend class StrokeNotifyHandler;

  // The queue writer shared by down, move and up: downCount after the call.
  int32_t pushPoint(uint32_t tick, bool isLast, uint8_t id, float x, float y, float size, bool isFirst);
  void bindToWorker();

  // The release mark: claimed once (true for the caller that set it), or given back when
  // the report could not be delivered.
  bool claimRelease() { return released_.exchange(1, std::memory_order_acq_rel) == 0; }
  void unclaimRelease() { released_.store(0, std::memory_order_release); }

  Ptr<StrokeWorker> workerRef_;   // counted; kept for the stroke's whole life
  StrokeWorker* boundWorker_;     // not owned; the same worker until free, then null; UI thread
  std::atomic<bool> bound_{false};  // the worker's bound stroke is this one; written under its mutex
  int32_t width_;
  int32_t height_;
  std::atomic<int32_t> freed_{0};
  std::atomic<int32_t> released_{0};
  // An update of that level is posted and not yet dispatched. Set by any thread, cleared
  // on the UI thread.
  std::array<std::atomic<int32_t>, kLevelCount> pendingUpdate_{};
  int32_t releaseDelay_;
  std::array<uint8_t, 256> contactDown_{};  // UI thread
  int32_t downCount_ = 0;                   // UI thread
  Matrix23 mapping_;

  os::EventLock inputLock_;                           // held for one append or removal
  std::deque<InputPt> queue_ GUARDED_BY(inputLock_);  // oldest first

  mutable os::Mutex renderMutex_;
  std::array<IRect, kContactLevels> contactBox_ GUARDED_BY(renderMutex_);  // view (coverage) pixels
  IRect overallBox_ GUARDED_BY(renderMutex_);
};

}  // namespace stroke
}  // namespace quillora
