#include "platform/Handler.h"

#include <algorithm>

#include "os/AutoResetEvent.h"
#include "os/TickCount.h"
#include "platform/Log.h"

namespace quillora {
namespace {

class EventLock : public Handler::HandlerDispatcher::Lock {
 public:
  bool acquire() override { return event_.wait(); }
  void release() override { event_.set(); }

 private:
  os::AutoResetEvent event_{true};
};

}  // namespace

Handler::HandlerDispatcher* Handler::HandlerDispatcher::current_ = nullptr;

os::WaitableMutex& Handler::registryMutex() {
  static os::WaitableMutex* mutex = new os::WaitableMutex;
  return *mutex;
}

Handler::Handler() {
  os::WaitableMutexLock guard(registryMutex());
  HandlerDispatcher* dispatcher = HandlerDispatcher::current_;
  if (!dispatcher) return;
  dispatcher->registered_.insert(this);
  dispatcher_ = dispatcher;
}

Handler::~Handler() {
  std::vector<Message*> dropped;
  HandlerDispatcher* dispatcher;
  {
    // Unregistered first: from here on a post from another thread finds the handler
    // gone and leaves its message with the caller instead of queueing it here. The hold
    // is taken even while the dispatcher is ending its turn: that waits for this.
    os::WaitableMutexLock guard(registryMutex());
    dispatcher = dispatcher_;
    if (dispatcher) {
      dispatcher->registered_.erase(this);
      dispatcher_ = nullptr;
      ++dispatcher->holds_;
    }
  }
  if (dispatcher) {
    {
      HandlerDispatcher::Locked locked(*dispatcher->lock_);
      if (locked.held()) {
        dispatcher->dropDelayedLocked(this, dropped);
        dropped.insert(dropped.end(), queue_.begin(), queue_.end());
        queue_.clear();
      } else {
        // Its delayed entries may stay listed with this address: a later handler at the
        // same address must not receive them.
        dispatcher->broken_.store(true);
        logError(QX_HERE, "QX", "Handler: %u queued messages left undeleted", static_cast<unsigned>(queue_.size()));
        queue_.clear();
      }
    }
    dispatcher->releaseHold();
  } else {
    dropped.insert(dropped.end(), queue_.begin(), queue_.end());
    queue_.clear();
  }
  // Deleted outside every lock: a message's destructor may post.
  for (Message* message : dropped) delete message;
}

Handler::HandlerDispatcher* Handler::holdDispatcher() {
  os::WaitableMutexLock guard(registryMutex());
  HandlerDispatcher* dispatcher = dispatcher_;
  if (!dispatcher || dispatcher->ending_) return nullptr;
  ++dispatcher->holds_;
  return dispatcher;
}

BOOL Handler::post(Message* message) {
  HandlerDispatcher* dispatcher = holdDispatcher();
  if (!dispatcher) return FALSE;
  BOOL queued = FALSE;
  {
    HandlerDispatcher::Locked locked(*dispatcher->lock_);
    if (locked.held()) {
      queue_.push_back(message);
      queued = dispatcher->wake(this);
      if (!queued) queue_.pop_back();
    }
  }
  dispatcher->releaseHold();
  return queued;
}

BOOL Handler::postDelayed(Message* message, int ms) {
  HandlerDispatcher* dispatcher = holdDispatcher();
  if (!dispatcher) return FALSE;
  ms = std::max(ms, 0);
  BOOL queued = FALSE;
  {
    HandlerDispatcher::Locked locked(*dispatcher->lock_);
    if (locked.held()) {
      const uint32_t due = dispatcher->currentTick() + static_cast<uint32_t>(ms);
      auto& delayed = dispatcher->delayed_;
      // Behind every entry due at the same time or earlier.
      auto at = std::find_if(delayed.begin(), delayed.end(), [due](const HandlerDispatcher::TMsg& entry) {
        return os::tickDifference(due, entry.due) < 0;
      });
      const bool first = at == delayed.begin();
      delayed.insert(at, HandlerDispatcher::TMsg{due, this, message});
      if (first) dispatcher->setTimer(ms);
      queued = TRUE;
    }
  }
  dispatcher->releaseHold();
  return queued;
}

BOOL Handler::removeDelayed(Message* message) {
  HandlerDispatcher* dispatcher = holdDispatcher();
  if (!dispatcher) return FALSE;
  BOOL removed = FALSE;
  {
    HandlerDispatcher::Locked locked(*dispatcher->lock_);
    auto& delayed = dispatcher->delayed_;
    for (size_t i = delayed.size(); locked.held() && i-- > 0;) {
      if (delayed[i].handler == this && delayed[i].message == message) {
        delayed.erase(delayed.begin() + static_cast<std::ptrdiff_t>(i));
        if (i == 0) dispatcher->armForFirstLocked(dispatcher->currentTick());
        removed = TRUE;
        break;
      }
    }
  }
  dispatcher->releaseHold();
  return removed;
}

Handler::HandlerDispatcher::Locked::Locked(Lock& lock) : lock_(lock), held_(lock.acquire()) {
  if (!held_) logError(QX_HERE, "QX", "HandlerDispatcher: lock wait failed, operation refused");
}

Handler::HandlerDispatcher::HandlerDispatcher() : HandlerDispatcher(std::make_unique<EventLock>()) {}

Handler::HandlerDispatcher::HandlerDispatcher(std::unique_ptr<Lock> lock) : lock_(std::move(lock)) {}

Handler::HandlerDispatcher::~HandlerDispatcher() {
  // Late for an implementation, whose wake is gone by now: it calls resetCurrent first.
  resetCurrent();
  // Left only when the lock failed; nothing can reach them any more.
  for (const TMsg& entry : delayed_) delete entry.message;
}

Handler::HandlerDispatcher* Handler::HandlerDispatcher::current() {
  os::WaitableMutexLock guard(registryMutex());
  return current_;
}

void Handler::HandlerDispatcher::setCurrent(HandlerDispatcher* dispatcher) {
  os::WaitableMutexLock guard(registryMutex());
  current_ = dispatcher;
}

void Handler::HandlerDispatcher::resetCurrent() {
  {
    os::WaitableMutexLock guard(registryMutex());
    if (current_ == this) current_ = nullptr;
    ending_ = true;
    while (holds_ != 0) registryMutex().wait();
    // No post can reach this dispatcher from here on.
    for (Handler* handler : registered_) handler->dispatcher_ = nullptr;
    registered_.clear();
    ending_ = false;
  }
  std::vector<Message*> dropped;
  {
    Locked locked(*lock_);
    if (locked.held()) {
      for (const TMsg& entry : delayed_) dropped.push_back(entry.message);
      delayed_.clear();
    } else {
      broken_.store(true);
    }
  }
  for (Message* message : dropped) delete message;
}

void Handler::HandlerDispatcher::releaseHold() {
  os::WaitableMutexLock guard(registryMutex());
  if (--holds_ == 0 && ending_) registryMutex().notifyAll();
}

bool Handler::HandlerDispatcher::isRegistered(Handler* handler) const {
  os::WaitableMutexLock guard(registryMutex());
  return registered_.count(handler) != 0;
}

uint32_t Handler::HandlerDispatcher::currentTick() const { return os::tickCount(); }

void Handler::HandlerDispatcher::unregister(Handler* handler) {
  {
    os::WaitableMutexLock guard(registryMutex());
    registered_.erase(handler);
    if (handler->dispatcher_ == this) handler->dispatcher_ = nullptr;
  }
  std::vector<Message*> dropped;
  {
    Locked locked(*lock_);
    if (locked.held()) {
      dropDelayedLocked(handler, dropped);
    } else {
      broken_.store(true);
    }
  }
  for (Message* message : dropped) delete message;
}

void Handler::HandlerDispatcher::dropDelayedLocked(Handler* handler, std::vector<Message*>& dropped) {
  bool firstRemoved = false;
  for (size_t i = delayed_.size(); i-- > 0;) {
    if (delayed_[i].handler != handler) continue;
    dropped.push_back(delayed_[i].message);
    delayed_.erase(delayed_.begin() + static_cast<std::ptrdiff_t>(i));
    firstRemoved = firstRemoved || i == 0;
  }
  if (firstRemoved) armForFirstLocked(currentTick());
}

void Handler::HandlerDispatcher::dispatch(Handler* handler) {
  if (broken_.load()) return;
  size_t waiting;
  {
    Locked locked(*lock_);
    if (!locked.held() || !isRegistered(handler)) return;
    waiting = handler->queue_.size();
  }
  // Only what was queued when the dispatch began: a handler that posts to itself from
  // handleMessage is served by the wakes of those posts, and cannot starve the loop.
  for (; waiting > 0; --waiting) {
    Message* message;
    {
      Locked locked(*lock_);
      // handleMessage may have destroyed the handler.
      if (!locked.held() || !isRegistered(handler) || handler->queue_.empty()) return;
      message = handler->queue_.front();
      handler->queue_.pop_front();
    }
    handler->handleMessage(message);
  }
}

void Handler::HandlerDispatcher::onTimer() {
  if (broken_.load()) return;
  size_t due = 0;
  {
    Locked locked(*lock_);
    if (!locked.held()) return;
    const uint32_t now = currentTick();
    while (due < delayed_.size() && os::tickDifference(now, delayed_[due].due) >= 0) ++due;
  }
  for (; due > 0; --due) {
    TMsg entry;
    bool deliver;
    {
      Locked locked(*lock_);
      if (!locked.held()) return;
      if (delayed_.empty() || os::tickDifference(currentTick(), delayed_.front().due) < 0) break;
      entry = delayed_.front();
      delayed_.pop_front();
      deliver = isRegistered(entry.handler);
    }
    if (deliver) {
      entry.handler->handleMessage(entry.message);
    } else {
      delete entry.message;
    }
  }
  refreshTimer();
}

void Handler::HandlerDispatcher::refreshTimer() {
  Locked locked(*lock_);
  if (locked.held()) armForFirstLocked(currentTick());
}

void Handler::HandlerDispatcher::armForFirstLocked(uint32_t now) {
  if (delayed_.empty()) {
    killTimer();
    return;
  }
  // Never early: the timer is set for the time the first entry still has to wait.
  setTimer(std::max<int32_t>(os::tickDifference(delayed_.front().due, now), 1));
}

}  // namespace quillora
