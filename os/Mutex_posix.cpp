#include "os/Mutex.h"

#include <chrono>

#include "os/TsanMutex.h"

namespace quillora::os {

// ThreadSanitizer knows the lock by the address of depth_: the object's own address is
// that of state_, a mutex of its own to it.
Mutex::Mutex() { tsan::created(&depth_, true); }
Mutex::~Mutex() { tsan::destroyed(&depth_); }

void Mutex::lock() { tryLock(kWaitForever); }

bool Mutex::tryLock(uint32_t timeoutMs) {
  const bool timed = timeoutMs != kWaitForever;
  tsan::beforeLock(&depth_, timed);
  const bool taken = take(timeoutMs);
  tsan::afterLock(&depth_, timed, taken);
  return taken;
}

bool Mutex::take(uint32_t timeoutMs) {
  const std::thread::id self = std::this_thread::get_id();
  std::unique_lock<std::mutex> lock(state_);
  if (depth_ > 0 && owner_ == self) {
    ++depth_;
    return true;
  }
  auto free = [this] { return depth_ == 0; };
  if (timeoutMs == kWaitForever) {
    released_.wait(lock, free);
  } else if (!released_.wait_for(lock, std::chrono::milliseconds(timeoutMs), free)) {
    return false;
  }
  owner_ = self;
  depth_ = 1;
  return true;
}

void Mutex::unlock() {
  // Like ReleaseMutex, an unlock by a thread that does not own the mutex does nothing.
  // Only the owner changes owner_ away from itself, so the answer holds after the check.
  {
    std::lock_guard<std::mutex> lock(state_);
    if (depth_ == 0 || owner_ != std::this_thread::get_id()) return;
  }
  tsan::beforeUnlock(&depth_);
  {
    std::lock_guard<std::mutex> lock(state_);
    if (--depth_ == 0) {
      owner_ = std::thread::id();
      released_.notify_one();
    }
  }
  tsan::afterUnlock(&depth_);
}

}  // namespace quillora::os
