// The render thread of one drawing view for one family of tools (pens, eraser, select):
// it runs its bound stroke's process when input arrives, reports the stroke released once
// the tool's delay has passed without input (or at once when the view asks), carries the
// view mapping that new strokes copy, and lends the tools its one-entry bitmap cache, so
// that every stroke of the worker renders into the same coverage bitmap.
//
// Threads: the owner thread (the view's UI thread, the one that built the worker) makes,
// feeds, releases and frees strokes and uses the cache and the mapping; the worker's own
// thread runs process and the timed release. Reports made on the owner thread reach the
// view at once; from any other thread they are posted through the view's handler.
//
// Lock order: a stroke's render mutex, then this worker's mutex, then the count mutex.
// The view's own operations (Stroke_OnUpdate, Stroke_OnStroke) are never called while
// this worker's mutex is held; posts to the view's handler are made under it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "os/AutoResetEvent.h"
#include "os/Mutex.h"
#include "os/Thread.h"
#include "os/ThreadAnnotations.h"
#include "os/Types.h"
#include "platform/JObject.h"
#include "platform/Matrix23.h"
#include "platform/bitmap/DrawBitmapCache.h"
#include "platform/stroke/engine/StrokeBitmapCache.h"

namespace quillora {
namespace stroke {

class Stroke;
class StrokeNotify;

class StrokeWorker : public StrokeBitmapCache, public JObject {
 public:
  // The ids a view gives its three workers.
  static constexpr int32_t kPenWorker = 1;
  static constexpr int32_t kEraserWorker = 10;
  static constexpr int32_t kSelectWorker = 20;
  // How long a release whose report could not be posted waits before it is tried again.
  static constexpr int32_t kReportRetryMs = 100;

  // The worker's time: the tick count its release delays run on and the wait for input
  // bounded by such a tick. Tests substitute a clock that they move by hand.
  class Clock {
   public:
    virtual ~Clock() = default;
    // Millisecond tick count; wraps at 2^32.
    virtual uint32_t now() = 0;
    // Waits for event, with a deadline (a tick of this clock) at most until then. True
    // when the event was taken, false when the deadline came first.
    virtual bool wait(os::AutoResetEvent& event, const uint32_t* deadline) = 0;
  };
  // The system tick count and real waits.
  static Clock& systemClock();

  // UI thread; the calling thread becomes the owner thread. notify (not owned) receives
  // the reports until detachNotify; clock (not owned, null: the system clock) must outlive
  // the worker. Starts the worker thread.
  StrokeWorker(StrokeNotify* notify, int32_t id, Clock* clock = nullptr);
  // Stops and joins the worker thread. Runs when the last reference goes; no stroke is
  // bound then (a bound stroke holds the worker).
  ~StrokeWorker() override;

  int32_t id() const { return id_; }
  Clock& clock() const { return clock_; }
  bool onOwnerThread() const;

  // Any thread: the view no longer hears from this worker (a view calls it before it is
  // destroyed: strokes still held elsewhere keep the worker alive). Waits for a report
  // that is being made.
  void detachNotify();

  // Drops the worker's reference to stroke when it is the bound one (Stroke::free calls
  // it), then waits until the worker thread has left that stroke's process. UI thread,
  // holding neither the stroke's render mutex nor this worker's mutex.
  void Unbind(Stroke* stroke);
  // The stroke the worker runs now, or null. Only the owner thread binds, so on it the
  // answer holds until it binds or unbinds itself.
  Ptr<Stroke> boundStroke();
  // Asks for the bound stroke's release at once. With wait, returns once the bound stroke
  // is reported released, no stroke is bound, or a report was tried and could not be
  // posted (the caller then frees the stroke, whose free reports it on this thread). UI
  // thread, holding neither the stroke's render mutex nor this worker's mutex.
  void ReleaseStroke(BOOL wait);

  // The view rectangle (left, top)-(right, bottom), in view pixels, maps onto 0..width by
  // 0..height of the page. FALSE, with the identity mapping, for an empty rectangle.
  // Strokes built afterwards copy the new mapping. UI thread.
  BOOL setViewMapping(int32_t left, int32_t top, int32_t right, int32_t bottom, float width, float height);
  const Matrix23& viewMapping() const { return viewMapping_; }

  // Reports to the view, any thread; nothing once the notify interface is detached. On the
  // owner thread the view is called at once, after this worker's mutex is released (the
  // view's commit takes the stroke's render mutex, which the worker thread may hold while
  // it asks for an update); elsewhere the report is posted.
  // released: the stroke's release, made at most once; otherwise an intermediate result.
  void reportStroke(Stroke* stroke, BOOL released);
  void reportUpdate(Stroke* stroke, int level);
  // Posts an update of level after delayMs (negative: at once) from whatever thread.
  void postUpdate(Stroke* stroke, int level, int delayMs);

  // The one-entry cache, UI thread: a bitmap stored under a name is found by exactly that
  // name and its size. The tools keep their coverage bitmap under L"wCalcBitmap8".
  Ptr<bitmap::wBitmap> getBitmap(const wchar_t* name, int width, int height) override;
  void setBitmap(const wchar_t* name, Ptr<bitmap::wBitmap> bitmap) override;

  // The worker's input state, for diagnostics and tests.
  int32_t waitMs() const { return waitMs_.load(std::memory_order_acquire); }
  uint32_t lastTick() const { return lastTick_.load(std::memory_order_acquire); }
  bool releaseRequested() const { return releaseRequested_.load(std::memory_order_acquire) != 0; }

 private:
  friend class Stroke;

  // Stroke's side, UI thread.
  // Takes the bound stroke out of the worker's hands (posting its release when still
  // due) and waits until the worker thread has left it.
  void retireBound();
  // Makes stroke the bound stroke (after retiring any other) and clears a pending
  // release request.
  void bind(Stroke* stroke);
  // Input arrived: the thread waits waitMs (negative: without limit) after tick.
  void noteInput(int32_t waitMs, uint32_t tick);

  enum class Report { kPosted, kNotPosted, kNothingDue };
  // Sets the event; any thread.
  void wake();
  void workThread();
  // Reports the bound stroke released from the worker thread, when it is still the one
  // bound as binding and not released yet.
  Report reportRelease(uint32_t binding);
  // The release wait set by the latest input (or release request) has run out. A timeout
  // is checked against it again: a down or a new binding may have come while it ran.
  bool releaseWaitOver() const;
  // The owner-thread half of reportStroke and reportUpdate.
  void callViewStroke(Stroke* stroke, BOOL released);
  void callViewUpdate(Stroke* stroke, int level);

  StrokeNotify* notify_ GUARDED_BY(mutex_);  // not owned; the view; null once detached
  const uint32_t ownerThreadId_;
  const int32_t id_;
  Clock& clock_;          // not owned
  Ptr<Stroke> boundStroke_ GUARDED_BY(mutex_);  // counted
  // Counts the bindings, so that a decision made for one bound stroke never releases the
  // next one.
  uint32_t bindings_ GUARDED_BY(mutex_) = 0;
  // The binding whose stroke ReleaseStroke asked to release; 0 for none.
  std::atomic<uint32_t> releaseRequested_{0};
  std::atomic<int32_t> waitMs_{-1};
  std::atomic<uint32_t> lastTick_{0};
  std::atomic<bool> stop_{false};
  // Report attempts of the worker thread, and their signal: ReleaseStroke's wait ends
  // at the first attempt after its request.
  std::atomic<uint32_t> reportAttempts_{0};
  os::AutoResetEvent reported_;

  os::Mutex mutex_;  // over boundStroke_, notify_, binding and every report
  // Held by the worker thread while it runs a stroke's process: a stroke is never
  // dropped or replaced while its process runs. Outermost on the worker thread; the
  // owner thread takes it holding nothing.
  os::Mutex processGate_;
  // Wakes the worker thread. The thread is raised (os::Thread::setCurrentRaised) while a
  // contact of its bound stroke is down.
  os::AutoResetEvent event_;

  bitmap::DrawBitmapCache cache_;  // UI thread
  Matrix23 viewMapping_;           // UI thread
  os::Thread thread_;              // last: started when everything else is ready
};

}  // namespace stroke
}  // namespace quillora
