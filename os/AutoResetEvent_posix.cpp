/*
 * Keeps the signal as a flag under a mutex, so a set before the wait is not lost.
 */
#include "os/AutoResetEvent.h"

#include <chrono>

namespace quillora::os {

AutoResetEvent::AutoResetEvent(bool signalled) : signalled_(signalled) {}

AutoResetEvent::~AutoResetEvent() = default;

void AutoResetEvent::set() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    signalled_ = true;
  }
  // Notified after unlocking, so the woken thread need not wait for this one to release the mutex.
  changed_.notify_one();
}

bool AutoResetEvent::wait(uint32_t timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (timeoutMs == kWaitForever) {
    changed_.wait(lock, [this] { return signalled_; });
  } else if (!changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return signalled_; })) {
    return false;
  }
  // Still under the lock, so only one waiter takes the signal.
  signalled_ = false;
  return true;
}

}  // namespace quillora::os
