// The UI thread's dispatcher in tests: wakes queue up until the test runs them on its own
// thread, which thereby plays the UI thread; timer calls are recorded, and delayed messages
// run on onTimer at the dispatcher's own tick count. Test code only.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "os/AwaitTestSupport.h"
#include "platform/Handler.h"

namespace quillora {
namespace testsupport {

class UiDispatcher : public Handler::HandlerDispatcher {
 public:
  // What timerCalls holds for a killTimer call.
  static constexpr int kKilled = -1;

  UiDispatcher() { setCurrent(this); }
  explicit UiDispatcher(std::unique_ptr<Lock> lock) : HandlerDispatcher(std::move(lock)) { setCurrent(this); }
  // First, as every implementation does: posts on other threads still call wake.
  ~UiDispatcher() override { resetCurrent(); }

  BOOL wake(Handler* handler) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!wakeSucceeds.load()) return FALSE;
      wakes_.push_back(handler);
    }
    changed_.notify_all();
    return TRUE;
  }
  void setTimer(int ms) override {
    std::lock_guard<std::mutex> lock(mutex_);
    timerCalls_.push_back(ms);
  }
  void killTimer() override {
    std::lock_guard<std::mutex> lock(mutex_);
    timerCalls_.push_back(kKilled);
  }

  // Dispatches every wake queued so far, as the window's queue would; how many.
  size_t runWakes() {
    std::deque<Handler*> wakes;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      wakes.swap(wakes_);
    }
    for (Handler* handler : wakes) dispatch(handler);
    return wakes.size();
  }
  // Dispatches until done() holds; false when it does not within patience.
  bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds patience = kPatience) {
    const auto until = std::chrono::steady_clock::now() + patience;
    for (;;) {
      runWakes();
      if (done()) return true;
      if (std::chrono::steady_clock::now() >= until) return false;
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait_for(lock, std::chrono::milliseconds(50), [&] { return !wakes_.empty(); });
    }
  }
  // Waits until at least n wakes are queued; false when they do not come within patience.
  bool awaitWakes(size_t n, std::chrono::milliseconds patience = kPatience) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, patience, [&] { return wakes_.size() >= n; });
  }
  size_t pendingWakes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return wakes_.size();
  }
  // ms of each setTimer, kKilled for each killTimer, in order.
  std::vector<int> timerCalls() {
    std::lock_guard<std::mutex> lock(mutex_);
    return timerCalls_;
  }
  void clearTimerCalls() {
    std::lock_guard<std::mutex> lock(mutex_);
    timerCalls_.clear();
  }

  // A wake fails (FALSE) while this is false, as a full window queue makes it.
  std::atomic<bool> wakeSucceeds{true};
  // The dispatcher's tick count, which decides when delayed messages are due.
  std::atomic<uint32_t> now{1000};

 protected:
  uint32_t currentTick() const override { return now.load(); }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Handler*> wakes_;
  std::vector<int> timerCalls_;
};

}  // namespace testsupport
}  // namespace quillora
