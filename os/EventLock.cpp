/*
 * Hands the lock over as the event's single signal; the tsan calls around the wait and the set
 * show ThreadSanitizer a mutex.
 */
#include "os/EventLock.h"

#include "os/TsanMutex.h"

namespace quillora::os {

EventLock::EventLock() { tsan::created(&tsanId_, false); }
EventLock::~EventLock() { tsan::destroyed(&tsanId_); }

void EventLock::lock() {
  tsan::beforeLock(&tsanId_, false);
  event_.wait();
  tsan::afterLock(&tsanId_, false, true);
}

void EventLock::unlock() {
  tsan::beforeUnlock(&tsanId_);
  event_.set();
  tsan::afterUnlock(&tsanId_);
}

}  // namespace quillora::os
