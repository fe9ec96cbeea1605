// The lock every operation of the recent-files store runs under, so that reader
// processes closing files at the same moment leave a consistent list.
#pragma once

namespace reader::model {

class MruLock {
 public:
  virtual ~MruLock() = default;
  // True when the lock is held; false when it could not be had in time, and the
  // operation then goes on without it (a hung reader must not stop the others).
  virtual bool acquire() = 0;
  // Called only after an acquire that answered true.
  virtual void release() = 0;
};

// Holds a lock (when there is one) for a scope.
class MruLockScope {
 public:
  explicit MruLockScope(MruLock* lock) : lock_(lock), held_(lock && lock->acquire()) {}
  ~MruLockScope() {
    if (held_) lock_->release();
  }
  MruLockScope(const MruLockScope&) = delete;
  MruLockScope& operator=(const MruLockScope&) = delete;

 private:
  MruLock* lock_;  // not owned
  bool held_;
};

}  // namespace reader::model
