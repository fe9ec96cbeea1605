// Helpers of the stroke engine's tests: a clock the test moves by hand, a dispatcher whose
// wakes the test runs on its own (UI) thread, a stroke that renders its points as a pen
// does and records them, a view that records what the engine makes it do, a thread-safe
// trace recorder, and a watchdog that fails a run that hangs. Every wait here is bounded.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "os/AutoResetEvent.h"
#include "os/TickCount.h"
#include "platform/Handler.h"
#include "platform/HandlerTestSupport.h"
#include "platform/Log.h"
#include "platform/bitmap/wBitmap32.h"
#include "platform/stroke/engine/Stroke.h"
#include "platform/stroke/engine/StrokeNotifyHandler.h"
#include "platform/stroke/engine/StrokeWorker.h"
#include "platform/stroke/engine/ToolInfo.h"
#include "platform/stroke/engine/wCalcBitmap8.h"

namespace quillora {
namespace stroke {
namespace testsupport {

using quillora::testsupport::awaitTrue;
using quillora::testsupport::kPatience;

inline std::string boxText(const IRect& box) {
  if (box.isEmpty()) return "empty";
  char text[64];
  std::snprintf(text, sizeof text, "%d,%d,%d,%d", box.left, box.top, box.right, box.bottom);
  return text;
}

// Ends the process when a test does not finish in time, so that a deadlock fails the run
// instead of hanging it.
class Watchdog {
 public:
  Watchdog(std::chrono::seconds limit, const char* what)
      : thread_([this, limit, what] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (!changed_.wait_for(lock, limit, [this] { return done_; })) {
            std::fprintf(stderr, "watchdog: %s did not end within %d s\n", what, static_cast<int>(limit.count()));
            std::fflush(stderr);
            std::_Exit(3);
          }
        }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool done_ = false;
  std::thread thread_;
};

// Collects "E category: text" / "I category: text" of every trace call from any thread
// while it lives; one at a time.
class TraceLog {
 public:
  TraceLog() {
    take();
    setTraceSink(&record);
  }
  ~TraceLog() { setTraceSink(nullptr); }
  TraceLog(const TraceLog&) = delete;
  TraceLog& operator=(const TraceLog&) = delete;

  std::vector<std::string> take() {
    std::lock_guard<std::mutex> lock(state().mutex);
    std::vector<std::string> out;
    out.swap(state().lines);
    return out;
  }
  // How many lines recorded so far read exactly line.
  int count(const std::string& line) {
    std::lock_guard<std::mutex> lock(state().mutex);
    return static_cast<int>(std::count(state().lines.begin(), state().lines.end(), line));
  }

 private:
  struct State {
    std::mutex mutex;
    std::vector<std::string> lines;
  };
  static State& state() {
    static State s;
    return s;
  }
  static void record(const char*, int, int level, const char* category, const char* format, va_list args) {
    char text[320];
    std::vsnprintf(text, sizeof text, format, args);
    std::lock_guard<std::mutex> lock(state().mutex);
    state().lines.push_back(std::string(level == kTraceError ? "E " : "I ") + category + ": " + text);
  }
};

// The workers' time, moved by the test. A wait with a deadline ends when the test moves
// the time to or past it, or when the event is set.
class FakeClock : public StrokeWorker::Clock {
 public:
  explicit FakeClock(uint32_t start = 1000) : now_(start) {}

  uint32_t now() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return now_;
  }
  bool wait(os::AutoResetEvent& event, const uint32_t* deadline) override {
    Waiter self{&event, deadline != nullptr, deadline ? *deadline : 0, 0};
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (deadline && os::tickDifference(now_, *deadline) >= 0) return false;
      self.generation = generation_;
      waiters_.push_back(&self);
    }
    changed_.notify_all();
    event.wait();
    std::lock_guard<std::mutex> lock(mutex_);
    waiters_.erase(std::find(waiters_.begin(), waiters_.end(), &self));
    return !(deadline && os::tickDifference(now_, *deadline) >= 0);
  }

  // Moves the time and wakes every waiter to look at it.
  void set(uint32_t tick) {
    std::lock_guard<std::mutex> lock(mutex_);
    now_ = tick;
    ++generation_;
    for (Waiter* waiter : waiters_) waiter->event->set();
  }
  void advance(uint32_t ms) { set(now() + ms); }

  // Waits until some thread waits on this clock, since the time last moved, without a
  // deadline (null) or with exactly *deadline. False when none does within kPatience.
  bool awaitWaiter(const uint32_t* deadline) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, kPatience, [&] {
      return std::any_of(waiters_.begin(), waiters_.end(), [&](const Waiter* w) {
        return w->generation == generation_ && w->timed == (deadline != nullptr) && (!deadline || w->deadline == *deadline);
      });
    });
  }
  bool awaitIdle() { return awaitWaiter(nullptr); }
  bool awaitDeadline(uint32_t deadline) { return awaitWaiter(&deadline); }

 private:
  struct Waiter {
    os::AutoResetEvent* event;
    bool timed;
    uint32_t deadline;
    uint64_t generation;
  };
  std::mutex mutex_;
  std::condition_variable changed_;
  uint32_t now_;
  uint64_t generation_ = 0;
  std::vector<Waiter*> waiters_;
};

using quillora::testsupport::UiDispatcher;

// A stroke that renders as the pens do: each contact's first point a disc, every further
// point a line piece from the previous one, into the worker's coverage bitmap; it grows the
// contact's box and asks for its update while it holds its render mutex. It records the
// points it rendered and the calls the view made.
class RecordingStroke : public Stroke {
 public:
  static constexpr float kRadius = 2.0f;
  static constexpr float kRim = 1.0f;

  RecordingStroke(StrokeWorker* worker, int width, int height, int16_t releaseDelay, uint32_t colour = 0xFF1F4E9A)
      : Stroke(worker, width, height, releaseDelay),
        colour_(colour),
        coverage_(ToolInfo::getCalcBitmap(worker, width, height, nullptr)) {
    if (coverage_) coverage_->Clear();
  }

  // While set, process leaves the queue to the test (which pops with popPoint).
  std::atomic<bool> holdQueue{false};
  using Stroke::popPoint;
  using Stroke::renderMutex;

  std::vector<InputPt> rendered() {
    std::lock_guard<std::mutex> lock(recordMutex_);
    return rendered_;
  }
  // Waits until n points have been rendered in all; false after kPatience.
  bool awaitRendered(size_t n) {
    std::unique_lock<std::mutex> lock(recordMutex_);
    return renderedChanged_.wait_for(lock, kPatience, [&] { return rendered_.size() >= n; });
  }
  int commits() const { return commits_.load(); }
  wCalcBitmap8* coverage() const { return coverage_.get(); }

  void commit(document::QuilloraArchive*) override {
    os::MutexLock lock(renderMutex());
    ++commits_;
  }
  int control(int, JObject*) override { return 0; }
  void free() override {
    if (isFreed()) return;
    reportLastUpdateAndRelease();
    Stroke::free();
  }

 protected:
  int process() override {
    if (isReleased()) return 1;
    while (isBound()) {
      if (holdQueue.load()) return 1;
      os::MutexLock lock(renderMutex());
      InputPt p;
      if (!popPoint(p)) return active_.empty() ? 0 : 1;
      IRect box;
      auto at = last_.find(p.id);
      if (coverage_) {
        if (p.isFirst() || at == last_.end()) {
          coverage_->DrawCircle1(box, p.x, p.y, kRadius, kRim, nullptr);
        } else {
          coverage_->DrawLine(box, at->second.first, at->second.second, kRadius, p.x, p.y, kRadius, kRim, nullptr);
        }
      } else {
        box = IRect(static_cast<int32_t>(p.x), static_cast<int32_t>(p.y), static_cast<int32_t>(p.x) + 1,
                    static_cast<int32_t>(p.y) + 1);
      }
      last_[p.id] = {p.x, p.y};
      if (p.isLast()) {
        active_.erase(p.id);
      } else {
        active_[p.id] = 1;
      }
      growDirty(p.id, box);
      requestUpdate(p.id);
      {
        std::lock_guard<std::mutex> record(recordMutex_);
        rendered_.push_back(p);
      }
      renderedChanged_.notify_all();
    }
    return 1;
  }

  // Layer 0x80: the coverage in the stroke's colour over the target, as a pen composites.
  void onDraw(bitmap::wSingleBufferBitmap* target, int layer, document::QuilloraArchive*, IRect& area, int dx,
              int dy) override {
    auto* colour = dynamic_cast<bitmap::wBitmap32*>(target);
    if (layer != kInkLayer || !colour || !coverage_) return;
    const int left = std::max(area.left, 0), right = std::min(area.right, coverage_->width());
    const int top = std::max(area.top, 0), bottom = std::min(area.bottom, coverage_->height());
    for (int y = top; y < bottom; ++y) {
      const int ty = y + dy;
      if (ty < 0 || ty >= colour->height()) continue;
      for (int x = left; x < right; ++x) {
        const int tx = x + dx;
        const uint32_t c = coverage_->row(y)[x];
        if (c == 0 || tx < 0 || tx >= colour->width()) continue;
        uint32_t& d = colour->row(ty)[tx];
        const uint32_t a = c * (colour_ >> 24) / 255;
        if (a > (d >> 24)) d = a << 24 | (colour_ & 0xFFFFFF);
      }
    }
  }

 private:
  const uint32_t colour_;
  Ptr<wCalcBitmap8> coverage_;                       // counted; the worker's shared one
  std::map<uint8_t, std::pair<float, float>> last_;  // renderMutex
  std::map<uint8_t, int> active_;                    // renderMutex
  std::atomic<int> commits_{0};
  std::mutex recordMutex_;
  std::condition_variable renderedChanged_;
  std::vector<InputPt> rendered_;  // recordMutex_
};

// A drawing view that does what the board views do with a stroke's notifications, and
// records it: "update L <box>" for each Stroke_OnUpdate with the box it took, and for each
// Stroke_OnStroke "stroke <released>", "commit", "take 256 <box>", "draw 0x80", "draw 1",
// "free", "repaint". Its ink layer keeps what was committed, its screen what is shown.
// Released strokes commit into archive (null unless the test sets one).
class FakeView : public StrokeNotifyHandler {
 public:
  FakeView(int width, int height)
      : ink_(bitmap::wBitmap32::create(width, height)),
        back_(bitmap::wBitmap32::create(width, height)),
        screen_(bitmap::wBitmap32::create(width, height)) {
    for (bitmap::wBitmap32* b : {ink_.get(), back_.get(), screen_.get()}) b->FillRect(0, 0, width, height, 0);
  }

  int Stroke_OnUpdate(Stroke* stroke, int level) override {
    const IRect box = stroke->takeDirtyRect(level);
    calls.push_back("update " + std::to_string(level) + " " + boxText(box));
    if (box.isEmpty()) return 0;
    if (level == Stroke::kOverallLevel) {
      ink_->FillRect(box.left, box.top, box.right - box.left, box.bottom - box.top, 0);
      back_->FillRect(box.left, box.top, box.right - box.left, box.bottom - box.top, 0);
    }
    // The screen: the committed ink, then the live tool stroke over it.
    for (int y = std::max(box.top, 0); y < std::min(box.bottom, screen_->height()); ++y) {
      for (int x = std::max(box.left, 0); x < std::min(box.right, screen_->width()); ++x) {
        screen_->row(y)[x] = ink_->row(y)[x];
      }
    }
    IRect area = box;
    if (toolStroke) toolStroke->draw(screen_.get(), Stroke::kInkLayer, nullptr, area, 0, 0);
    return 0;
  }

  void Stroke_OnStroke(Stroke* stroke, BOOL released) override {
    calls.push_back(std::string("stroke ") + (released ? "1" : "0"));
    if (released && toolStroke.get() == stroke) toolStroke = nullptr;
    stroke->commit(archive);
    calls.push_back("commit");
    IRect box = stroke->takeDirtyRect(Stroke::kOverallLevel);
    calls.push_back("take 256 " + boxText(box));
    if (!box.isEmpty()) {
      stroke->draw(ink_.get(), Stroke::kInkLayer, nullptr, box, 0, 0);
      calls.push_back("draw 0x80");
      stroke->draw(back_.get(), Stroke::kBackLayer, nullptr, box, 0, 0);
      calls.push_back("draw 1");
    }
    if (released) {
      stroke->free();
      calls.push_back("free");
    }
    screen_->FillRect(0, 0, screen_->width(), screen_->height(), 0);
    for (int y = 0; y < screen_->height(); ++y) {
      std::copy(ink_->row(y), ink_->row(y) + ink_->width(), screen_->row(y));
    }
    calls.push_back("repaint");
  }

  // The calls of the kind "stroke ..." onwards, without the updates.
  std::vector<std::string> strokeCalls() const {
    std::vector<std::string> out;
    for (const std::string& call : calls) {
      if (call.rfind("update ", 0) != 0) out.push_back(call);
    }
    return out;
  }
  int strokeReports() const {
    return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                          [](const std::string& c) { return c.rfind("stroke ", 0) == 0; }));
  }

  bitmap::wBitmap32* ink() const { return ink_.get(); }
  bitmap::wBitmap32* screen() const { return screen_.get(); }

  Ptr<Stroke> toolStroke;          // counted; the live stroke drawn over the screen
  document::QuilloraArchive* archive = nullptr;  // not owned; what released strokes commit into
  std::vector<std::string> calls;  // UI thread

 private:
  Ptr<bitmap::wBitmap32> ink_;     // counted; the layer of bits 0x80
  Ptr<bitmap::wBitmap32> back_;    // counted; the layer of bit 1
  Ptr<bitmap::wBitmap32> screen_;  // counted
};

// A view with its dispatcher, clock and pen worker, driven from the test's thread, which
// plays the UI thread. Strokes made through it are freed when it goes.
class StrokeRig {
 public:
  explicit StrokeRig(int width = 64, int height = 48)
      : width(width), height(height), view(width, height), worker(new StrokeWorker(&view, StrokeWorker::kPenWorker, &clock)) {}
  ~StrokeRig() {
    view.toolStroke = nullptr;
    for (Ptr<RecordingStroke>& stroke : strokes) stroke->free();
    strokes.clear();
    worker->detachNotify();
  }
  StrokeRig(const StrokeRig&) = delete;
  StrokeRig& operator=(const StrokeRig&) = delete;

  Ptr<RecordingStroke> stroke(int16_t releaseDelay) {
    Ptr<RecordingStroke> made = Stroke::make<RecordingStroke>(worker.get(), width, height, releaseDelay);
    strokes.push_back(made);
    return made;
  }

  const int width;
  const int height;
  TraceLog trace;
  UiDispatcher dispatcher;
  FakeClock clock;
  FakeView view;
  Ptr<StrokeWorker> worker;             // counted
  std::vector<Ptr<RecordingStroke>> strokes;  // counted
};

}  // namespace testsupport
}  // namespace stroke
}  // namespace quillora
