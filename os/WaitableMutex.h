// A plain mutex (not re-entrant) with a condition to wait on while holding it, as clang's
// lock analysis sees it: for state that one thread waits on until others have changed it.
#pragma once

#include <condition_variable>
#include <mutex>

#include "os/ThreadAnnotations.h"

namespace quillora::os {

class CAPABILITY("mutex") WaitableMutex {
 public:
  WaitableMutex() = default;
  WaitableMutex(const WaitableMutex&) = delete;
  WaitableMutex& operator=(const WaitableMutex&) = delete;

  void lock() ACQUIRE() { mutex_.lock(); }
  void unlock() RELEASE() { mutex_.unlock(); }

  // Gives the mutex up until notifyAll (or a spurious wake), then holds it again: the
  // caller waits in a loop over its condition.
  void wait() REQUIRES(this) {
    std::unique_lock<std::mutex> held(mutex_, std::adopt_lock);
    changed_.wait(held);
    held.release();
  }
  void notifyAll() { changed_.notify_all(); }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
};

class SCOPED_CAPABILITY WaitableMutexLock {
 public:
  explicit WaitableMutexLock(WaitableMutex& mutex) ACQUIRE(mutex) : mutex_(mutex) { mutex_.lock(); }
  ~WaitableMutexLock() RELEASE() { mutex_.unlock(); }
  WaitableMutexLock(const WaitableMutexLock&) = delete;
  WaitableMutexLock& operator=(const WaitableMutexLock&) = delete;

 private:
  WaitableMutex& mutex_;
};

}  // namespace quillora::os
