// Unnamed mutex that its owning thread may take again (a Win32 mutex on Windows).
#pragma once

#include <cstdint>
#ifndef _WIN32
#include <condition_variable>
#include <mutex>
#include <thread>
#endif

namespace quillora::os {

constexpr uint32_t kWaitForever = 0xFFFFFFFF;

class Mutex {
 public:
  Mutex();
  ~Mutex();
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  // Re-entrant: each lock by the owner needs a matching unlock.
  void lock();
  // False when the mutex was not taken within timeoutMs.
  bool tryLock(uint32_t timeoutMs);
  void unlock();

 private:
#ifdef _WIN32
  void* handle_;  // owned
#else
  // Owner and depth under a plain mutex: timed waits on a recursive pthread mutex are
  // invisible to ThreadSanitizer.
  std::mutex state_;
  std::condition_variable released_;
  std::thread::id owner_;
  int depth_ = 0;
#endif
};

class MutexLock {
 public:
  explicit MutexLock(Mutex& mutex) : mutex_(mutex) { mutex_.lock(); }
  ~MutexLock() { mutex_.unlock(); }
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

 private:
  Mutex& mutex_;
};

}  // namespace quillora::os
