/*
 * Runs a blocking lookup on a thread and passes its answer through a state block that both sides
 * own. start makes a new block and worker, and poll reads the block under its lock. A finished
 * worker is joined at once; one past the limit moves to the abandoned list with its block, and
 * later calls join it when it has answered.
 */
#include "cast/model/NameResolution.h"

#include "os/Mutex.h"
#include "os/Thread.h"

namespace quillora::cast {

struct NameResolution::Shared {
  os::Mutex mutex;
  bool done GUARDED_BY(mutex) = false;
  bool found GUARDED_BY(mutex) = false;
  uint32_t address GUARDED_BY(mutex) = 0;
};

class NameResolution::Worker {
 public:
  os::Thread thread;
};

struct NameResolution::Abandoned {
  std::unique_ptr<Worker> worker;
  std::shared_ptr<Shared> shared;

  bool answered() {
    os::MutexLock lock(shared->mutex);
    return shared->done;
  }
};

NameResolution::NameResolution(Resolve resolve, net::Clock& clock) : resolve_(std::move(resolve)), clock_(clock) {}

NameResolution::~NameResolution() {
  // A lookup still running is treated as abandoned, so the one sweep below covers it too.
  if (worker_) abandoned_.push_back(Abandoned{std::move(worker_), shared_});
  joinAnswered();
  // Joining a worker that waits for the name service would hold the UI thread for as
  // long as that takes; the worker keeps its own reference to the shared state.
  for (Abandoned& a : abandoned_) (void)a.worker.release();
}

size_t NameResolution::abandoned() const { return abandoned_.size(); }

void NameResolution::joinAnswered() {
  for (auto it = abandoned_.begin(); it != abandoned_.end();) {
    if (it->answered()) {
      // The worker sets done as its last step, so this join waits only for the thread to end.
      it->worker->thread.join();
      it = abandoned_.erase(it);
    } else {
      ++it;
    }
  }
}

bool NameResolution::start(const std::string& host) {
  if (pending_) return false;
  joinAnswered();
  // Each lookup gets its own block, so a late answer from an earlier one cannot appear as the
  // answer to this one.
  shared_ = std::make_shared<Shared>();
  worker_ = std::make_unique<Worker>();
  startedAt_ = clock_.now();
  std::shared_ptr<Shared> shared = shared_;
  // The worker gets copies and never this object, because it may outlive it.
  Resolve resolve = resolve_;
  const bool started = worker_->thread.start([shared, resolve, host] {
    uint32_t address = 0;
    const bool found = resolve && resolve(host, &address);
    // The lock is taken only after the lookup returns; held during it, it would make poll wait for
    // the name service.
    os::MutexLock lock(shared->mutex);
    shared->found = found;
    shared->address = address;
    shared->done = true;
  });
  if (!started) {
    worker_.reset();
    // Kept for the next poll, which reports the failure once.
    failedToStart_ = true;
    return false;
  }
  pending_ = true;
  return true;
}

NameResolution::State NameResolution::poll(uint32_t* address) {
  if (failedToStart_) {
    failedToStart_ = false;
    return State::kFailed;
  }
  joinAnswered();
  if (!pending_) return State::kIdle;
  bool done = false, found = false;
  uint32_t value = 0;
  {
    os::MutexLock lock(shared_->mutex);
    done = shared_->done;
    found = shared_->found;
    value = shared_->address;
  }
  // The answer is looked at before the limit, so one that is already there counts even when this
  // poll comes late.
  if (done) {
    pending_ = false;
    worker_->thread.join();
    worker_.reset();
    if (!found) return State::kFailed;
    *address = value;
    return State::kResolved;
  }
  if (net::ticksSince(clock_.now(), startedAt_) >= kLimitMs) {
    pending_ = false;
    // The lookup finishes alone; it is joined once it has answered.
    abandoned_.push_back(Abandoned{std::move(worker_), shared_});
    return State::kFailed;
  }
  return State::kPending;
}

}  // namespace quillora::cast
