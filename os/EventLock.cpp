#include "os/EventLock.h"

#include "os/TsanMutex.h"

namespace quillora::os {

EventLock::EventLock() { tsan::created(this, false); }
EventLock::~EventLock() { tsan::destroyed(this); }

void EventLock::lock() {
  tsan::beforeLock(this, false);
  event_.wait();
  tsan::afterLock(this, false, true);
}

void EventLock::unlock() {
  tsan::beforeUnlock(this);
  event_.set();
  tsan::afterUnlock(this);
}

}  // namespace quillora::os
