// Unnamed mutex that its owning thread may take again (a Win32 mutex on Windows).
#pragma once

#include <cstdint>

#include "os/ThreadAnnotations.h"
#ifndef _WIN32
#include <condition_variable>
#include <mutex>
#include <thread>
#endif

namespace quillora::os {

constexpr uint32_t kWaitForever = 0xFFFFFFFF;

class CAPABILITY("mutex") Mutex {
 public:
  Mutex();
  ~Mutex();
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  // Re-entrant: each lock by the owner needs a matching unlock.
  void lock() ACQUIRE();
  // False when the mutex was not taken within timeoutMs.
  bool tryLock(uint32_t timeoutMs) TRY_ACQUIRE(true);
  void unlock() RELEASE();

 private:
#ifdef _WIN32
  void* handle_;  // owned
#else
  bool take(uint32_t timeoutMs);

  // Owner and depth under a plain mutex: timed waits on a recursive pthread mutex are
  // invisible to ThreadSanitizer. Its annotations (TsanMutex.h) show it the holds instead,
  // so that its lock-order check sees them.
  std::mutex state_;
  std::condition_variable released_;
  std::thread::id owner_;
  int depth_ = 0;
#endif
};

class SCOPED_CAPABILITY MutexLock {
 public:
  explicit MutexLock(Mutex& mutex) ACQUIRE(mutex) : mutex_(mutex) { mutex_.lock(); }
  ~MutexLock() RELEASE() { mutex_.unlock(); }
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

 private:
  Mutex& mutex_;
};

}  // namespace quillora::os
