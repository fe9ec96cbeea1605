// Messages to objects on the UI thread: any thread posts a message to a Handler, now or
// after a delay; the process's one HandlerDispatcher (a window of the mode) delivers it
// on its own thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <unordered_set>

#include "os/AutoResetEvent.h"
#include "os/Types.h"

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
  // Unregisters, then deletes every message still waiting for it.
  virtual ~Handler();
  Handler(const Handler&) = delete;
  Handler& operator=(const Handler&) = delete;

  // Runs on the dispatcher's thread, never under the dispatcher's lock; owns (and must
  // delete) the message.
  virtual void handleMessage(Message* message) = 0;

  // Delivery as soon as possible, in posting order. Any thread. 0: nothing was queued
  // (no dispatcher, this handler is not registered with it, or it could not be woken)
  // and the message still belongs to the caller.
  BOOL post(Message* message);
  // Delivery once ms milliseconds have passed (negative counts as 0), in due order;
  // equal due times first in, first out. Any thread. 0 as for post.
  BOOL postDelayed(Message* message, int ms);
  // Takes a delayed message of this handler back before it is delivered: 1 when found
  // (the caller owns it again), 0 when it is no longer waiting. Any thread.
  BOOL removeDelayed(Message* message);

 private:
  std::deque<Message*> queue_;  // owned; guarded by the dispatcher's lock; oldest first
};

// The dispatcher: an implementation (a window of the mode) provides wake, setTimer and
// killTimer, and calls dispatch and onTimer on its own thread when they come due.
// wake, setTimer and killTimer are called with the dispatcher's lock held: they must not
// take it, nor call any operation of Handler or HandlerDispatcher.
class Handler::HandlerDispatcher {
 public:
  HandlerDispatcher();
  // Deletes the delayed messages still listed. Clears the current pointer when it is
  // this dispatcher.
  virtual ~HandlerDispatcher();
  HandlerDispatcher(const HandlerDispatcher&) = delete;
  HandlerDispatcher& operator=(const HandlerDispatcher&) = delete;

  // Arrange that dispatch(handler) runs on the dispatcher's thread; FALSE when that
  // cannot be arranged.
  virtual BOOL wake(Handler* handler) = 0;
  // Arrange that onTimer() runs on the dispatcher's thread every ms milliseconds,
  // replacing any earlier period.
  virtual void setTimer(int ms) = 0;
  // Stop those calls.
  virtual void killTimer() = 0;

  // The process's dispatcher in use, null while none exists.
  static HandlerDispatcher* current();
  static void setCurrent(HandlerDispatcher* dispatcher);
  // Clears the current pointer only when it still is this dispatcher.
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
  // Millisecond tick count (wraps at 2^32); tests substitute their own clock.
  virtual uint32_t currentTick() const;

 private:
  friend class Handler;

  struct TMsg {
    uint32_t due;      // tick count at which the message is due
    Handler* handler;  // not owned
    Message* message;  // owned
  };

  // Scoped hold of the dispatcher's lock (not re-entrant).
  class Locked {
   public:
    explicit Locked(os::AutoResetEvent& lock) : lock_(lock) { lock_.wait(); }
    ~Locked() { lock_.set(); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

   private:
    os::AutoResetEvent& lock_;
  };

  // REQUIRES: lock held.
  bool isRegistered(Handler* handler) const { return registered_.count(handler) != 0; }
  void armForFirstLocked(uint32_t now);

  os::AutoResetEvent lock_;
  std::unordered_set<Handler*> registered_;  // handlers alive; not owned
  std::deque<TMsg> delayed_;                 // in due order

  static std::atomic<HandlerDispatcher*> current_;
};

}  // namespace quillora
