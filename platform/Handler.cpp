#include "platform/Handler.h"

#include <algorithm>
#include <vector>

#include "os/TickCount.h"

namespace quillora {

std::atomic<Handler::HandlerDispatcher*> Handler::HandlerDispatcher::current_{nullptr};

Handler::Handler() {
  if (HandlerDispatcher* dispatcher = HandlerDispatcher::current()) {
    HandlerDispatcher::Locked locked(dispatcher->lock_);
    dispatcher->registered_.insert(this);
  }
}

Handler::~Handler() {
  std::deque<Message*> pending;
  if (HandlerDispatcher* dispatcher = HandlerDispatcher::current()) {
    // Unregistered first: from here on a post from another thread finds the handler
    // gone and leaves its message with the caller instead of queueing it here.
    dispatcher->unregister(this);
    HandlerDispatcher::Locked locked(dispatcher->lock_);
    pending.swap(queue_);
  } else {
    pending.swap(queue_);
  }
  // Deleted outside the lock: a message's destructor may post.
  for (Message* message : pending) delete message;
}

BOOL Handler::post(Message* message) {
  HandlerDispatcher* dispatcher = HandlerDispatcher::current();
  if (!dispatcher) return FALSE;
  HandlerDispatcher::Locked locked(dispatcher->lock_);
  if (!dispatcher->isRegistered(this)) return FALSE;
  queue_.push_back(message);
  if (dispatcher->wake(this)) return TRUE;
  queue_.pop_back();
  return FALSE;
}

BOOL Handler::postDelayed(Message* message, int ms) {
  HandlerDispatcher* dispatcher = HandlerDispatcher::current();
  if (!dispatcher) return FALSE;
  ms = std::max(ms, 0);
  HandlerDispatcher::Locked locked(dispatcher->lock_);
  if (!dispatcher->isRegistered(this)) return FALSE;
  const uint32_t due = dispatcher->currentTick() + static_cast<uint32_t>(ms);
  auto& delayed = dispatcher->delayed_;
  // Behind every entry due at the same time or earlier.
  auto at = std::find_if(delayed.begin(), delayed.end(), [due](const HandlerDispatcher::TMsg& entry) {
    return os::tickDifference(due, entry.due) < 0;
  });
  const bool first = at == delayed.begin();
  delayed.insert(at, HandlerDispatcher::TMsg{due, this, message});
  if (first) dispatcher->setTimer(ms);
  return TRUE;
}

BOOL Handler::removeDelayed(Message* message) {
  HandlerDispatcher* dispatcher = HandlerDispatcher::current();
  if (!dispatcher) return FALSE;
  HandlerDispatcher::Locked locked(dispatcher->lock_);
  auto& delayed = dispatcher->delayed_;
  for (size_t i = delayed.size(); i-- > 0;) {
    if (delayed[i].handler == this && delayed[i].message == message) {
      delayed.erase(delayed.begin() + static_cast<std::ptrdiff_t>(i));
      if (i == 0) dispatcher->armForFirstLocked(dispatcher->currentTick());
      return TRUE;
    }
  }
  return FALSE;
}

Handler::HandlerDispatcher::HandlerDispatcher() : lock_(true) {}

Handler::HandlerDispatcher::~HandlerDispatcher() {
  resetCurrent();
  // Listed messages belong to the dispatcher; their handlers can no longer reach them.
  for (const TMsg& entry : delayed_) delete entry.message;
}

Handler::HandlerDispatcher* Handler::HandlerDispatcher::current() { return current_.load(); }

void Handler::HandlerDispatcher::setCurrent(HandlerDispatcher* dispatcher) { current_.store(dispatcher); }

void Handler::HandlerDispatcher::resetCurrent() {
  HandlerDispatcher* self = this;
  current_.compare_exchange_strong(self, nullptr);
}

uint32_t Handler::HandlerDispatcher::currentTick() const { return os::tickCount(); }

void Handler::HandlerDispatcher::unregister(Handler* handler) {
  std::vector<Message*> dropped;
  {
    Locked locked(lock_);
    registered_.erase(handler);
    bool firstRemoved = false;
    for (size_t i = delayed_.size(); i-- > 0;) {
      if (delayed_[i].handler != handler) continue;
      dropped.push_back(delayed_[i].message);
      delayed_.erase(delayed_.begin() + static_cast<std::ptrdiff_t>(i));
      firstRemoved = firstRemoved || i == 0;
    }
    if (firstRemoved) armForFirstLocked(currentTick());
  }
  for (Message* message : dropped) delete message;
}

void Handler::HandlerDispatcher::dispatch(Handler* handler) {
  size_t waiting;
  {
    Locked locked(lock_);
    if (!isRegistered(handler)) return;
    waiting = handler->queue_.size();
  }
  // Only what was queued when the dispatch began: a handler that posts to itself from
  // handleMessage is served by the wakes of those posts, and cannot starve the loop.
  for (; waiting > 0; --waiting) {
    Message* message;
    {
      Locked locked(lock_);
      // handleMessage may have destroyed the handler.
      if (!isRegistered(handler) || handler->queue_.empty()) return;
      message = handler->queue_.front();
      handler->queue_.pop_front();
    }
    handler->handleMessage(message);
  }
}

void Handler::HandlerDispatcher::onTimer() {
  size_t due = 0;
  {
    Locked locked(lock_);
    const uint32_t now = currentTick();
    while (due < delayed_.size() && os::tickDifference(now, delayed_[due].due) >= 0) ++due;
  }
  for (; due > 0; --due) {
    TMsg entry;
    bool deliver;
    {
      Locked locked(lock_);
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
  Locked locked(lock_);
  armForFirstLocked(currentTick());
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
