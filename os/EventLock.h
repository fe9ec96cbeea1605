// A lock that is not re-entrant, made of an auto-reset event that starts signalled: lock
// waits for the signal (takes it), unlock sets it (gives it back). The queue locks of the
// strokes and the channel use it; EventLockGuard holds one for a scope.
#pragma once

#include "os/AutoResetEvent.h"
#include "os/ThreadAnnotations.h"

namespace quillora::os {

class CAPABILITY("mutex") EventLock {
 public:
  EventLock();
  ~EventLock();
  EventLock(const EventLock&) = delete;
  EventLock& operator=(const EventLock&) = delete;

  void lock() ACQUIRE();
  void unlock() RELEASE();

 private:
  AutoResetEvent event_{true};
  // The address ThreadSanitizer knows the lock by: the object's own is that of the
  // event's inner mutex, a lock of its own to it.
  char tsanId_ = 0;
};

class SCOPED_CAPABILITY EventLockGuard {
 public:
  explicit EventLockGuard(EventLock& lock) ACQUIRE(lock) : lock_(lock) { lock_.lock(); }
  ~EventLockGuard() RELEASE() { lock_.unlock(); }
  EventLockGuard(const EventLockGuard&) = delete;
  EventLockGuard& operator=(const EventLockGuard&) = delete;

 private:
  EventLock& lock_;
};

}  // namespace quillora::os
