#include "os/Mutex.h"

#include <chrono>

namespace quillora::os {

Mutex::Mutex() = default;
Mutex::~Mutex() = default;

void Mutex::lock() { tryLock(kWaitForever); }

bool Mutex::tryLock(uint32_t timeoutMs) {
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
  std::lock_guard<std::mutex> lock(state_);
  // Like ReleaseMutex, an unlock by a thread that does not own the mutex does nothing.
  if (depth_ == 0 || owner_ != std::this_thread::get_id()) return;
  if (--depth_ == 0) {
    owner_ = std::thread::id();
    released_.notify_one();
  }
}

}  // namespace quillora::os
