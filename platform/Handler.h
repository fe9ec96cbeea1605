// Messages to objects on the UI thread: any thread posts a message to a Handler, now or
// after a delay; the process's one HandlerDispatcher (a window of the mode) delivers it
// on its own thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_set>
#include <vector>

#include "os/ThreadAnnotations.h"
#include "os/Types.h"
#include "os/WaitableMutex.h"

namespace quillora {

class Handler {
 public:
  // Base of every message. Whoever holds a message owns it: the poster until a post
  // succeeds, the dispatcher while it waits, the handler once handleMessage gets it.
  class Message {
   public:
    virtual ~Message() = default;
  };

  class HandlerDispatcher;

  // Registers with the current dispatcher. Built while none exists, the handler stays
  // unregistered and every post to it returns 0.
  Handler();
  // Unregisters from the dispatcher it registered with, then deletes every message still
  // waiting for it. Destroy a handler on the dispatcher's thread, or where no message to
  // it can be on its way to handleMessage.
  virtual ~Handler();
  Handler(const Handler&) = delete;
  Handler& operator=(const Handler&) = delete;

  // Runs on the dispatcher's thread, never under the dispatcher's lock; owns (and must
  // delete) the message.
  virtual void handleMessage(Message* message) = 0;

  // Delivery as soon as possible, in posting order. Any thread. 0: nothing was queued
  // (this handler is not registered with a dispatcher, or that dispatcher is ending its
  // turn, could not be woken or could not take its lock) and the message still belongs
  // to the caller.
  BOOL post(Message* message);
  // Delivery once ms milliseconds have passed (negative counts as 0), in due order;
  // equal due times first in, first out. Any thread. 0 as for post.
  BOOL postDelayed(Message* message, int ms);
  // Takes a delayed message of this handler back before it is delivered: 1 when found
  // (the caller owns it again), 0 when it is no longer waiting. Any thread.
  BOOL removeDelayed(Message* message);

 private:
  // The dispatcher registered with, held against the end of its turn until released
  // (HandlerDispatcher::releaseHold); null when there is none or it is ending its turn.
  HandlerDispatcher* holdDispatcher() EXCLUDES(registryMutex());

  // The process-wide registry mutex: the current dispatcher, each handler's dispatcher,
  // each dispatcher's registrations and holds change under it, so that a dispatcher
  // ending its turn sees each handler either registered or gone and each post either
  // finished or refused. Never freed: handlers and dispatchers of static lifetime may
  // end after it.
  static os::WaitableMutex& registryMutex();

  HandlerDispatcher* dispatcher_ GUARDED_BY(registryMutex()) = nullptr;  // not owned
  // Owned; oldest first. Read and written with the lock of the dispatcher it was queued
  // with held, which the handler reaches through a copy of dispatcher_ taken under the
  // registry mutex: a lock the compiler cannot name here.
  std::deque<Message*> queue_;
};

// The dispatcher: an implementation (a window of the mode) provides wake, setTimer and
// killTimer, and calls dispatch and onTimer on its own thread when they come due.
// wake, setTimer and killTimer are called with the dispatcher's lock held: they must not
// take it, nor call any operation of Handler or HandlerDispatcher.
//
// Lifetime: posts from other threads hold the dispatcher while they use it. Its turn
// ends with resetCurrent, which waits for those posts, and an implementation calls it
// first in its destructor, before anything wake uses is torn down.
//
// Locks, outermost first: the dispatcher's lock, then the process-wide registry mutex
// (which guards the current pointer, the registrations and the holds).
class Handler::HandlerDispatcher {
 public:
  // The dispatcher's lock: not re-entrant; acquire is false when the wait failed, and the
  // operation that asked for it is then refused (and traced), never run unlocked.
  class CAPABILITY("mutex") Lock {
   public:
    virtual ~Lock() = default;
    virtual bool acquire() TRY_ACQUIRE(true) = 0;
    virtual void release() RELEASE() = 0;
  };

  // With an unnamed auto-reset event as its lock.
  HandlerDispatcher();
  // Ends the turn (resetCurrent) and deletes the delayed messages still listed.
  virtual ~HandlerDispatcher();
  HandlerDispatcher(const HandlerDispatcher&) = delete;
  HandlerDispatcher& operator=(const HandlerDispatcher&) = delete;

  // Arrange that dispatch(handler) runs on the dispatcher's thread; FALSE when that
  // cannot be arranged.
  virtual BOOL wake(Handler* handler) REQUIRES(*lock_) = 0;
  // Arrange that onTimer() runs on the dispatcher's thread every ms milliseconds,
  // replacing any earlier period.
  virtual void setTimer(int ms) REQUIRES(*lock_) = 0;
  // Stop those calls.
  virtual void killTimer() REQUIRES(*lock_) = 0;

  // The process's dispatcher in use, null while none exists. Only a thread that keeps
  // the dispatcher alive may use the pointer.
  static HandlerDispatcher* current();
  // New handlers register with dispatcher from now on.
  static void setCurrent(HandlerDispatcher* dispatcher);
  // Ends this dispatcher's turn: clears the current pointer when it is this one, waits
  // until no post, postDelayed or removeDelayed on another thread still uses it (new
  // ones are refused meanwhile), then detaches every handler registered with it (their
  // posts return 0 from now on) and deletes the delayed messages. Does nothing more
  // when called again. Never from inside wake, setTimer or killTimer.
  void resetCurrent();

  // Removes the handler and deletes its delayed messages. Any thread.
  void unregister(Handler* handler);

  // Dispatcher's thread, once per successful wake: delivers the messages queued for the
  // handler when the dispatch began, oldest first, so that one wake that was lost
  // strands nothing. A handler destroyed since the post gets nothing.
  void dispatch(Handler* handler);
  // Dispatcher's thread, at each timer tick: delivers the delayed messages that are due,
  // earliest first, then re-arms the timer for the remaining time of the next one.
  void onTimer();
  // Dispatcher's thread: sets or kills the timer to match the delayed list. For
  // implementations that must defer a setTimer or killTimer called on another thread:
  // by the time the deferred request runs the list may have changed.
  void refreshTimer();

 protected:
  // With a lock of the implementation's choice (tests use one that fails). lock: owned.
  explicit HandlerDispatcher(std::unique_ptr<Lock> lock);

  // Millisecond tick count (wraps at 2^32); tests substitute their own clock.
  virtual uint32_t currentTick() const;

 private:
  friend class Handler;

  struct TMsg {
    uint32_t due;      // tick count at which the message is due
    Handler* handler;  // not owned
    Message* message;  // owned
  };

  // Scoped hold of the dispatcher's lock; held() is false (and traced) when the wait
  // failed. The compiler takes the lock as held in its scope: what it guards is touched
  // only once held() is true.
  class SCOPED_CAPABILITY Locked {
   public:
    explicit Locked(Lock& lock) ACQUIRE(lock);
    ~Locked() RELEASE() {
      if (held_) lock_.release();
    }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
    bool held() const { return held_; }

   private:
    Lock& lock_;
    bool held_;
  };

  // Gives back a hold taken by Handler::holdDispatcher.
  void releaseHold() EXCLUDES(registryMutex());
  bool isRegistered(Handler* handler) const EXCLUDES(registryMutex());
  // Moves the messages of handler's delayed entries to dropped.
  void dropDelayedLocked(Handler* handler, std::vector<Message*>& dropped) REQUIRES(*lock_);
  void armForFirstLocked(uint32_t now) REQUIRES(*lock_);

  std::unique_ptr<Lock> lock_;                   // owned
  std::deque<TMsg> delayed_ GUARDED_BY(*lock_);  // in due order
  // Handlers alive; not owned.
  std::unordered_set<Handler*> registered_ GUARDED_BY(registryMutex());
  int holds_ GUARDED_BY(registryMutex()) = 0;        // posts using this dispatcher
  bool ending_ GUARDED_BY(registryMutex()) = false;  // resetCurrent is waiting
  // A lock wait failed where the lists could not be kept right: nothing is delivered
  // any more.
  std::atomic<bool> broken_{false};

  static HandlerDispatcher* current_ GUARDED_BY(registryMutex());  // not owned
};

}  // namespace quillora
