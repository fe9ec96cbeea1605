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

NameResolution::NameResolution(Resolve resolve, net::Clock& clock) : resolve_(std::move(resolve)), clock_(clock) {}

NameResolution::~NameResolution() {
  if (!worker_) return;
  bool done = false;
  {
    os::MutexLock lock(shared_->mutex);
    done = shared_->done;
  }
  // Joining a worker that waits for the name service would hold the UI thread for as
  // long as that takes; the worker keeps its own reference to the shared state.
  if (!done) (void)worker_.release();
}

bool NameResolution::start(const std::string& host) {
  if (pending_) return false;
  if (worker_) {
    bool done = false;
    {
      os::MutexLock lock(shared_->mutex);
      done = shared_->done;
    }
    if (done) {
      worker_->thread.join();
    } else {
      (void)worker_.release();  // an abandoned lookup finishes alone
    }
    worker_.reset();
  }
  shared_ = std::make_shared<Shared>();
  worker_ = std::make_unique<Worker>();
  startedAt_ = clock_.now();
  std::shared_ptr<Shared> shared = shared_;
  Resolve resolve = resolve_;
  const bool started = worker_->thread.start([shared, resolve, host] {
    uint32_t address = 0;
    const bool found = resolve && resolve(host, &address);
    os::MutexLock lock(shared->mutex);
    shared->found = found;
    shared->address = address;
    shared->done = true;
  });
  if (!started) {
    worker_.reset();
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
  if (!pending_) return State::kIdle;
  bool done = false, found = false;
  uint32_t value = 0;
  {
    os::MutexLock lock(shared_->mutex);
    done = shared_->done;
    found = shared_->found;
    value = shared_->address;
  }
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
    return State::kFailed;  // the worker stays until the next start or the destructor
  }
  return State::kPending;
}

}  // namespace quillora::cast
