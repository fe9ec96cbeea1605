#include "platform/stroke/engine/StrokeWorker.h"

#include <cstdint>
#include <utility>

#include "os/TickCount.h"
#include "platform/Log.h"
#include "platform/stroke/engine/Stroke.h"
#include "platform/stroke/engine/StrokeNotify.h"

namespace quillora {
namespace stroke {
namespace {

// How often ReleaseStroke with wait looks again when no report signals it.
constexpr uint32_t kReleasePollMs = 100;
// The wait ReleaseStroke asks of the worker thread.
constexpr int32_t kReleaseWaitMs = 10;

unsigned addressOf(const void* p) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p)); }

class SystemClock : public StrokeWorker::Clock {
 public:
  uint32_t now() override { return os::tickCount(); }
  bool wait(os::AutoResetEvent& event, const uint32_t* deadline) override {
    if (!deadline) return event.wait(os::kWaitForever);
    const int32_t remaining = os::tickDifference(*deadline, os::tickCount());
    return event.wait(remaining > 0 ? static_cast<uint32_t>(remaining) : 0);
  }
};

}  // namespace

StrokeWorker::Clock& StrokeWorker::systemClock() {
  static SystemClock clock;
  return clock;
}

StrokeWorker::StrokeWorker(StrokeNotify* notify, int32_t id, Clock* clock)
    : notify_(notify),
      ownerThreadId_(os::Thread::currentId()),
      id_(id),
      clock_(clock ? *clock : systemClock()),
      reported_(false),
      event_(false) {
  logInfo(QX_HERE, "QX", "StrokeWorker(%d) 0x%x", id_, addressOf(this));
  thread_.start([this] { workThread(); });
}

StrokeWorker::~StrokeWorker() {
  logInfo(QX_HERE, "QX", "%x] ~StrokeWorker 0x%x", os::Thread::currentId(), addressOf(this));
  stop_.store(true, std::memory_order_release);
  wake();
  thread_.join();
  // The worker thread has ended, so nothing else reaches the fields and no lock is taken:
  // the last reference may go while the count mutex is held, which comes after mutex_.
  notify_ = nullptr;
  Ptr<Stroke> unbound = std::move(boundStroke_);
  if (unbound) unbound->bound_.store(false, std::memory_order_release);
}

bool StrokeWorker::onOwnerThread() const { return os::Thread::currentId() == ownerThreadId_; }

void StrokeWorker::detachNotify() {
  os::MutexLock lock(mutex_);
  notify_ = nullptr;
}

void StrokeWorker::retireBound() {
  Ptr<Stroke> previous;
  {
    os::MutexLock lock(mutex_);
    if (!boundStroke_) return;
    previous = std::move(boundStroke_);
    previous->bound_.store(false, std::memory_order_release);
    releaseRequested_.store(0, std::memory_order_release);
    // The worker no longer runs it, so nothing else would ever report it released.
    if (notify_ && !previous->isReleased()) notify_->notifyStroke(previous.get(), TRUE);
  }
  os::MutexLock gate(processGate_);
}

void StrokeWorker::bind(Stroke* stroke) {
  retireBound();
  os::MutexLock lock(mutex_);
  logInfo(QX_HERE, "StrokeWorker", "Bind");
  boundStroke_ = stroke;
  if (++bindings_ == 0) ++bindings_;  // 0 stands for no binding
  stroke->bound_.store(true, std::memory_order_release);
  releaseRequested_.store(0, std::memory_order_release);
  // The wait left by the previous stroke's release is not this stroke's: one made ahead of
  // its first input (the crop tool's) would be released a moment later, without any.
  waitMs_.store(-1, std::memory_order_release);
}

JObject::Ptr<Stroke> StrokeWorker::boundStroke() {
  os::MutexLock lock(mutex_);
  return boundStroke_;
}

void StrokeWorker::Unbind(Stroke* stroke) {
  Ptr<Stroke> dropped;
  {
    os::MutexLock lock(mutex_);
    logInfo(QX_HERE, "StrokeWorker", "Unbind");
    if (!stroke || boundStroke_.get() != stroke) return;
    stroke->bound_.store(false, std::memory_order_release);
    dropped = std::move(boundStroke_);
  }
  // Released before dropped: the last reference may go here, on this thread.
  os::MutexLock gate(processGate_);
}

void StrokeWorker::noteInput(int32_t waitMs, uint32_t tick) {
  waitMs_.store(waitMs, std::memory_order_release);
  lastTick_.store(tick, std::memory_order_release);
  wake();
}

void StrokeWorker::wake() { event_.set(); }

void StrokeWorker::ReleaseStroke(BOOL wait) {
  waitMs_.store(kReleaseWaitMs, std::memory_order_release);
  lastTick_.store(clock_.now(), std::memory_order_release);
  const uint32_t attempts = reportAttempts_.load(std::memory_order_acquire);
  {
    os::MutexLock lock(mutex_);
    if (boundStroke_ && !boundStroke_->isReleased()) releaseRequested_.store(bindings_, std::memory_order_release);
  }
  wake();
  if (!wait) return;

  logInfo(QX_HERE, "StrokeWorker", "(%d) ReleaseStroke wait", id_);
  for (;;) {
    bool settled;
    {
      // Under the mutex: the worker thread marks, posts and may give back the mark while it
      // holds it, so a mark seen here is never one about to be given back.
      os::MutexLock lock(mutex_);
      settled = !boundStroke_ || boundStroke_->isReleased();
    }
    if (settled) break;
    // A report that could not be posted: the caller's free reports it on this thread.
    if (reportAttempts_.load(std::memory_order_acquire) != attempts) break;
    reported_.wait(kReleasePollMs);
  }
  logInfo(QX_HERE, "StrokeWorker", "(%d) ReleaseStroke exit", id_);
}

BOOL StrokeWorker::setViewMapping(int32_t left, int32_t top, int32_t right, int32_t bottom, float width,
                                  float height) {
  const int64_t spanX = int64_t{right} - left;
  const int64_t spanY = int64_t{bottom} - top;
  if (spanX == 0 || spanY == 0) {
    viewMapping_ = Matrix23();
    return FALSE;
  }
  const float scaleX = width / static_cast<float>(spanX);
  const float scaleY = height / static_cast<float>(spanY);
  viewMapping_ = Matrix23(scaleX, 0.0f, 0.0f, scaleY, -static_cast<float>(left) * scaleX,
                          -static_cast<float>(top) * scaleY);
  return TRUE;
}

void StrokeWorker::reportStroke(Stroke* stroke, BOOL released) {
  if (!stroke) return;
  if (onOwnerThread()) {
    callViewStroke(stroke, released);
    return;
  }
  os::MutexLock lock(mutex_);
  if (notify_) notify_->notifyStroke(stroke, released);
}

void StrokeWorker::reportUpdate(Stroke* stroke, int level) {
  if (!stroke) return;
  if (onOwnerThread()) {
    callViewUpdate(stroke, level);
    return;
  }
  postUpdate(stroke, level, -1);
}

void StrokeWorker::postUpdate(Stroke* stroke, int level, int delayMs) {
  if (!stroke) return;
  os::MutexLock lock(mutex_);
  if (notify_) notify_->notifyUpdate(stroke, level, delayMs);
}

// The view is called with a counted reference taken under the mutex and the mutex
// released: its commit takes the stroke's render mutex, which the worker thread holds
// while it asks for an update under this mutex.
void StrokeWorker::callViewStroke(Stroke* stroke, BOOL released) {
  StrokeNotify* notify;
  Ptr<Stroke> held;
  {
    os::MutexLock lock(mutex_);
    notify = notify_;
    if (!notify) return;
    // Claimed under the mutex, so that it cannot interleave with the worker thread's
    // claim, post and give-back of the same release.
    if (released && !stroke->claimRelease()) return;
    held = stroke;
  }
  notify->Stroke_OnStroke(held.get(), released);
}

void StrokeWorker::callViewUpdate(Stroke* stroke, int level) {
  StrokeNotify* notify;
  Ptr<Stroke> held;
  {
    os::MutexLock lock(mutex_);
    notify = notify_;
    if (!notify) return;
    held = stroke;
  }
  notify->dispatchUpdate(held.get(), level);
}

StrokeWorker::Report StrokeWorker::reportRelease(uint32_t binding) {
  Report report = Report::kNothingDue;
  // Before the report goes out: once the view has it, it may bind the next stroke and
  // feed it, and that input's tick must not be overwritten here.
  lastTick_.store(clock_.now(), std::memory_order_release);
  {
    os::MutexLock lock(mutex_);
    Stroke* stroke = boundStroke_.get();
    // The decision was made for one binding; the view may have bound another since.
    if (notify_ && stroke && binding == bindings_ && !stroke->isReleased()) {
      const bool posted = notify_->notifyStroke(stroke, TRUE) != FALSE || stroke->isReleased();
      report = posted ? Report::kPosted : Report::kNotPosted;
    }
  }
  reportAttempts_.fetch_add(1, std::memory_order_acq_rel);
  reported_.set();
  return report;
}

bool StrokeWorker::releaseWaitOver() const {
  const int32_t wait = waitMs_.load(std::memory_order_acquire);
  if (wait < 0) return false;
  const uint32_t deadline = lastTick_.load(std::memory_order_acquire) + static_cast<uint32_t>(wait);
  return os::tickDifference(clock_.now(), deadline) >= 0;
}

void StrokeWorker::workThread() {
  logInfo(QX_HERE, "Strk", "~~~~~~~~~~~~~~~~ WorkThread(%d) start", id_);
  // Waits for input without limit: nothing bound, a contact still down, or the stroke
  // reported. The view's input sets a new wait before it wakes the thread.
  bool waitForInput = true;
  // The thread is raised: a contact of the bound stroke was down when its process last
  // returned, and nothing was due to be reported.
  bool raised = false;
  // A release whose report could not be posted is tried again at retryAt.
  bool retrying = false;
  uint32_t retryAt = 0;
  uint32_t retryBinding = 0;
  for (;;) {
    bool timed = false;
    uint32_t deadline = 0;
    if (retrying) {
      timed = true;
      deadline = retryAt;
    } else if (!waitForInput) {
      const int32_t wait = waitMs_.load(std::memory_order_acquire);
      if (wait >= 0) {
        timed = true;
        deadline = lastTick_.load(std::memory_order_acquire) + static_cast<uint32_t>(wait);
      }
    }
    bool timedOut = false;
    if (!timed) {
      clock_.wait(event_, nullptr);
    } else if (os::tickDifference(clock_.now(), deadline) >= 0) {
      timedOut = true;
    } else {
      timedOut = !clock_.wait(event_, &deadline);
    }
    if (stop_.load(std::memory_order_acquire)) break;
    waitForInput = false;

    int result = 1;
    uint32_t binding;
    bool ran = false;
    {
      os::MutexLock gate(processGate_);
      Stroke* stroke;
      {
        os::MutexLock lock(mutex_);
        stroke = boundStroke_.get();
        binding = bindings_;
      }
      // Outside the mutex: process takes the stroke's render mutex, which comes first.
      if (stroke) {
        result = stroke->process();
        ran = true;
      }
    }
    // The binding whose stroke is to be reported released, 0 for none.
    uint32_t due = 0;
    if (const uint32_t requested = releaseRequested_.exchange(0, std::memory_order_acq_rel)) {
      logInfo(QX_HERE, "Strk", "~~~~~~~~~~~~~~~~ WorkThread(%d) bStrokeRelease", id_);
      due = requested;
    } else if (retrying) {
      due = retryBinding;
    } else if (result != 0) {
      waitForInput = true;
    } else if (timedOut && releaseWaitOver()) {
      logInfo(QX_HERE, "Strk", "~~~~~~~~~~~~~~~~ WorkThread(%d) WAIT_TIMEOUT", id_);
      due = binding;
    }
    const bool raise = ran && result != 0 && due == 0;
    if (raise != raised) {
      raised = raise;
      if (const uint32_t error = os::Thread::setCurrentRaised(raise)) {
        logError(QX_HERE, "Strk", "WorkThread(%d) priority not changed (raise %d), error %u", id_, raise ? 1 : 0,
                 static_cast<unsigned>(error));
      }
    }
    if (due == 0) continue;
    // Read before the attempt: once it is reported, a waiting view may move on and the
    // time with it, and the next try is counted from the attempt, not from later.
    const uint32_t attemptedAt = clock_.now();
    if (reportRelease(due) != Report::kNotPosted) {
      retrying = false;
      waitForInput = true;
      continue;
    }
    // Lost, the stroke would never be committed and its ink would vanish.
    if (!retrying) logError(QX_HERE, "Strk", "WorkThread(%d) release not posted, trying again", id_);
    retrying = true;
    retryBinding = due;
    retryAt = attemptedAt + static_cast<uint32_t>(kReportRetryMs);
  }
  logInfo(QX_HERE, "Strk", "~~~~~~~~~~~~~~~~ WorkThread(%d) end", id_);
}

Ptr<bitmap::wBitmap> StrokeWorker::getBitmap(const wchar_t* name, int width, int height) {
  return cache_.getBitmap(name, width, height);
}

void StrokeWorker::setBitmap(const wchar_t* name, Ptr<bitmap::wBitmap> bitmap) {
  cache_.setBitmap(name, std::move(bitmap));
}

}  // namespace stroke
}  // namespace quillora
