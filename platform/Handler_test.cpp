// Handler messages against a fake dispatcher that records wakes and timer calls and
// lets the test run dispatch and onTimer with a clock it sets.
#include "platform/Handler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "os/Thread.h"
#include "platform/HandlerTestSupport.h"
#include "platform/Log.h"

namespace quillora {
namespace {

using testsupport::UiDispatcher;
// A recorded delay cannot be mistaken for this mark: postDelayed clamps its delay to 0 or more,
// and re-arming passes at least 1.
constexpr int kKilled = UiDispatcher::kKilled;

// Counts its own deletion, so that every path can be checked to free each message once.
struct Numbered : Handler::Message {
  Numbered(int n, int* deleted) : n(n), deleted(deleted) {}
  ~Numbered() override { ++*deleted; }
  int n;
  int* deleted;
};

// Keeps the numbers in delivery order. The cast is unchecked, so only Numbered messages may be
// posted to it. The vector has no lock: it is read and written on the thread that runs dispatch
// and onTimer, here the test's own.
class Recorder : public Handler {
 public:
  void handleMessage(Message* message) override {
    auto* numbered = static_cast<Numbered*>(message);
    received.push_back(numbered->n);
    delete numbered;
  }
  std::vector<int> received;
};

// The counter is a fixture member, so it outlives the dispatchers and handlers that test bodies
// hold as locals and whose destructors still delete messages. Each test gets a new fixture and
// starts from 0.
class HandlerTest : public ::testing::Test {
 protected:
  Numbered* message(int n) { return new Numbered(n, &deleted); }
  int deleted = 0;
};

TEST_F(HandlerTest, WithoutDispatcherPostsFailAndTheMessageStaysWithTheCaller) {
  Recorder early;  // built while no dispatcher exists: registers nothing
  // A refused post leaves ownership with the caller, so the pointer can stay in its unique_ptr and
  // be offered again and again.
  std::unique_ptr<Numbered> kept(message(1));
  EXPECT_FALSE(early.post(kept.get()));
  EXPECT_FALSE(early.postDelayed(kept.get(), 10));
  EXPECT_FALSE(early.removeDelayed(kept.get()));

  // Becomes current in its constructor, but registration happens only in a Handler's constructor,
  // so the earlier handler is not picked up.
  UiDispatcher dispatcher;
  EXPECT_FALSE(early.post(kept.get())) << "a handler built without dispatcher was never registered";
  EXPECT_FALSE(early.postDelayed(kept.get(), 10));
  // The refusal comes from holdDispatcher, before the wake, the timer or any list is reached.
  EXPECT_EQ(dispatcher.pendingWakes(), 0u);
  EXPECT_TRUE(dispatcher.timerCalls().empty());
  kept.reset();
  EXPECT_EQ(deleted, 1);
}

TEST_F(HandlerTest, EachPostWakesAndMessagesArriveInPostingOrder) {
  UiDispatcher dispatcher;
  Recorder handler;
  for (int n = 1; n <= 3; ++n) ASSERT_TRUE(handler.post(message(n)));
  EXPECT_EQ(dispatcher.pendingWakes(), 3u);
  // Calling dispatch directly leaves the three recorded wakes in place. It reads a queue size of 3
  // at its start and delivers that many; the three wakes run below then each find a size of 0.
  dispatcher.dispatch(&handler);
  EXPECT_EQ(handler.received, (std::vector<int>{1, 2, 3})) << "one wake delivers all that was queued";
  dispatcher.runWakes();
  EXPECT_EQ(handler.received.size(), 3u) << "later wakes find nothing left";
  EXPECT_EQ(deleted, 3);
}

TEST_F(HandlerTest, FailedWakeIsReportedAndStrandsNothing) {
  UiDispatcher dispatcher;
  Recorder handler;
  ASSERT_TRUE(handler.post(message(1)));
  dispatcher.wakeSucceeds = false;
  std::unique_ptr<Numbered> refused(message(2));
  // The message is already in the queue when wake fails, so post has to take it off the back
  // again; otherwise the next dispatch would deliver a message the caller still owns.
  EXPECT_FALSE(handler.post(refused.get()));
  dispatcher.wakeSucceeds = true;
  ASSERT_TRUE(handler.post(message(3)));
  dispatcher.runWakes();
  EXPECT_EQ(handler.received, (std::vector<int>{1, 3}));
  refused.reset();
  // Messages 1 and 3 were deleted by the recorder, message 2 by its unique_ptr.
  EXPECT_EQ(deleted, 3);
}

TEST_F(HandlerTest, PostToAnUnregisteredHandlerIsRefused) {
  UiDispatcher dispatcher;
  Recorder handler;
  // Clears the handler's dispatcher pointer, so both posts below stop in holdDispatcher and the
  // handler's own destructor later takes the path without a dispatcher.
  dispatcher.unregister(&handler);  // what the destructor does first
  std::unique_ptr<Numbered> kept(message(1));
  EXPECT_FALSE(handler.post(kept.get()));
  EXPECT_FALSE(handler.postDelayed(kept.get(), 5));
  EXPECT_EQ(dispatcher.pendingWakes(), 0u);
}

TEST_F(HandlerTest, DestroyedHandlerFreesQueuedAndDelayedMessagesAndGetsNothingLater) {
  UiDispatcher dispatcher;
  auto handler = std::make_unique<Recorder>();
  Recorder other;
  ASSERT_TRUE(handler->post(message(1)));
  ASSERT_TRUE(handler->post(message(2)));
  ASSERT_TRUE(handler->postDelayed(message(3), 50));
  ASSERT_TRUE(other.postDelayed(message(4), 80));
  handler.reset();
  // Messages 1 and 2 come from the handler's own queue, 3 from the dispatcher's delayed list.
  EXPECT_EQ(deleted, 3);
  // The clock still stands at 1000 and message 4 is due at 1080, so removing the entry at index 0
  // re-arms for 80.
  EXPECT_EQ(dispatcher.timerCalls().back(), 80) << "its first entry gone, the timer waits for the next one";

  // The two wakes carry the address of a deleted object. dispatch uses it only as a key into the
  // registered set until it is found there, so it is not dereferenced.
  dispatcher.runWakes();  // wakes for a handler that is gone
  dispatcher.now += 100;
  dispatcher.onTimer();
  EXPECT_EQ(other.received, (std::vector<int>{4}));
  EXPECT_EQ(dispatcher.timerCalls().back(), kKilled);
  EXPECT_EQ(deleted, 4);
}

TEST_F(HandlerTest, HandlerDestroyedWhileHandlingEndsTheDispatch) {
  UiDispatcher dispatcher;
  struct SelfDestroying : Handler {
    void handleMessage(Message* message) override {
      ++handled;
      delete message;
      // Possible because handleMessage runs without the dispatcher's lock, which is not re-entrant
      // and which the destructor takes. Nothing may touch a member after this line, and the object
      // must come from new.
      delete this;
    }
    int handled = 0;
  };
  auto* handler = new SelfDestroying;
  for (int n = 1; n <= 3; ++n) ASSERT_TRUE(handler->post(message(n)));
  // The first dispatch counts three messages, handles one, then finds the handler unregistered and
  // returns. The other two wakes stop at the same check.
  dispatcher.runWakes();
  EXPECT_EQ(deleted, 3) << "one handled, two freed by the destructor";
}

TEST_F(HandlerTest, MessagePostedFromHandleMessageWaitsForItsOwnWake) {
  UiDispatcher dispatcher;
  struct Reposting : Handler {
    void handleMessage(Message* message) override {
      ++handled;
      // Ownership goes back to the queue when the post succeeds; only a refused message is deleted
      // here.
      if (!post(message)) delete message;  // forever, unless something stops it
    }
    int handled = 0;
  };
  Reposting handler;
  ASSERT_TRUE(handler.post(message(1)));
  // runWakes swaps the wake list out before dispatching, and dispatch serves only the one message
  // counted at its start. The repost and its wake are therefore left for the next call instead of
  // looping here.
  dispatcher.runWakes();
  EXPECT_EQ(handler.handled, 1);
  EXPECT_EQ(dispatcher.pendingWakes(), 1u);
  dispatcher.runWakes();
  EXPECT_EQ(handler.handled, 2);
}

TEST_F(HandlerTest, DelayedMessagesArriveInDueOrderEqualDueFirstInFirstOut) {
  UiDispatcher dispatcher;
  Recorder handler;
  struct Post {
    int n;
    int ms;
  };
  // With the clock at 1000 the due times are 1030, 1010, 1030, 1020, 1010 and, as -5 counts as 0,
  // 1000. Sorted, with ties in posting order, that gives 6, 2, 5, 4, 1, 3.
  const Post posts[] = {{1, 30}, {2, 10}, {3, 30}, {4, 20}, {5, 10}, {6, -5}};
  for (const Post& p : posts) ASSERT_TRUE(handler.postDelayed(message(p.n), p.ms));
  // At 1040 every entry is due, so a single tick delivers all six.
  dispatcher.now += 40;
  dispatcher.onTimer();
  EXPECT_EQ(handler.received, (std::vector<int>{6, 2, 5, 4, 1, 3}));
  EXPECT_EQ(dispatcher.timerCalls().back(), kKilled);
}

TEST_F(HandlerTest, TimerFollowsTheFirstEntryAndNothingComesEarly) {
  UiDispatcher dispatcher;
  Recorder handler;
  ASSERT_TRUE(handler.postDelayed(message(1), 100));
  EXPECT_EQ(dispatcher.timerCalls(), (std::vector<int>{100}));
  // Due at 1500, behind the entry for 1100. Only an insertion at the front touches the timer.
  ASSERT_TRUE(handler.postDelayed(message(2), 500));
  EXPECT_EQ(dispatcher.timerCalls(), (std::vector<int>{100})) << "not the first entry: timer unchanged";
  ASSERT_TRUE(handler.postDelayed(message(3), 40));
  EXPECT_EQ(dispatcher.timerCalls().back(), 40) << "a new first entry re-arms with its own delay";

  dispatcher.now += 39;  // a tick that comes before anything is due
  dispatcher.onTimer();
  EXPECT_TRUE(handler.received.empty());
  // At 1039 the first entry, due at 1040, has 1 ms left. The tick delivers nothing but still
  // re-arms.
  EXPECT_EQ(dispatcher.timerCalls().back(), 1);

  dispatcher.now += 1;
  dispatcher.onTimer();
  EXPECT_EQ(handler.received, (std::vector<int>{3}));
  // The clock is at 1040 and message 1 is due at 1100.
  EXPECT_EQ(dispatcher.timerCalls().back(), 60) << "re-armed for the remaining time of the next entry";

  dispatcher.now += 60;
  dispatcher.onTimer();
  // The clock is at 1100 and message 2 is due at 1500.
  EXPECT_EQ(dispatcher.timerCalls().back(), 400);
  dispatcher.now += 400;
  dispatcher.onTimer();
  EXPECT_EQ(handler.received, (std::vector<int>{3, 1, 2}));
  EXPECT_EQ(dispatcher.timerCalls().back(), kKilled);

  dispatcher.onTimer();  // a stray tick on an empty list
  EXPECT_EQ(dispatcher.timerCalls().back(), kKilled);
}

TEST_F(HandlerTest, DueTimesAreComparedAcrossTheTickCountWrap) {
  UiDispatcher dispatcher;
  Recorder handler;
  // Sixteen ticks before the count wraps to 0. Message 1 falls due at 84 and message 2 at
  // 0xFFFFFFF5; a plain unsigned comparison would put message 1 first.
  dispatcher.now = 0xFFFFFFF0u;
  ASSERT_TRUE(handler.postDelayed(message(1), 100));  // due after the wrap
  ASSERT_TRUE(handler.postDelayed(message(2), 5));    // due before it
  dispatcher.now += 10;
  dispatcher.onTimer();
  EXPECT_EQ(handler.received, (std::vector<int>{2}));
  // The clock is at 0xFFFFFFFA, 6 ticks before the wrap, and message 1 is due 84 ticks after it: 6
  // + 84 = 90.
  EXPECT_EQ(dispatcher.timerCalls().back(), 90);
  dispatcher.now += 90;
  dispatcher.onTimer();
  EXPECT_EQ(handler.received, (std::vector<int>{2, 1}));
}

TEST_F(HandlerTest, RemoveDelayedTakesTheMessageBackOnceAndReArms) {
  UiDispatcher dispatcher;
  Recorder handler;
  Recorder other;
  // The unique_ptr keeps the pointer while the dispatcher owns the message, so the message has to
  // be taken back before either of them deletes it.
  std::unique_ptr<Numbered> first(message(1));
  ASSERT_TRUE(handler.postDelayed(first.get(), 20));
  ASSERT_TRUE(handler.postDelayed(message(2), 70));
  // An entry matches only when both its handler and its message agree, and this one was listed by
  // the other recorder.
  EXPECT_FALSE(other.removeDelayed(first.get())) << "only the handler that posted it";
  dispatcher.now += 10;
  EXPECT_TRUE(handler.removeDelayed(first.get()));
  EXPECT_FALSE(handler.removeDelayed(first.get()));
  // The clock is at 1010 and message 2 is due at 1070.
  EXPECT_EQ(dispatcher.timerCalls().back(), 60) << "the timer now waits for the new first entry";
  first.reset();

  dispatcher.now += 60;
  dispatcher.onTimer();
  EXPECT_EQ(handler.received, (std::vector<int>{2}));
  std::unique_ptr<Numbered> only(message(3));
  ASSERT_TRUE(handler.postDelayed(only.get(), 5));
  EXPECT_TRUE(handler.removeDelayed(only.get()));
  // Taking out the sole entry leaves the list empty, which kills the timer instead of setting it.
  EXPECT_EQ(dispatcher.timerCalls().back(), kKilled);
}

TEST_F(HandlerTest, DispatcherDestroyedWithDelayedMessagesFreesThem) {
  Recorder* handler;
  {
    UiDispatcher dispatcher;
    // Created inside the scope so that it registers, but held by a raw pointer so that it outlives
    // the dispatcher.
    handler = new Recorder;
    ASSERT_TRUE(handler->postDelayed(message(1), 10));
    ASSERT_TRUE(handler->post(message(2)));
  }
  // Ending the turn deletes the delayed message 1. Message 2 sits in the handler's own queue,
  // which the dispatcher does not free.
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(Handler::HandlerDispatcher::current(), nullptr);
  // resetCurrent has cleared the handler's dispatcher pointer, so this destructor frees its queue
  // without reaching the destroyed dispatcher.
  delete handler;  // its own queue
  EXPECT_EQ(deleted, 2);
}

TEST_F(HandlerTest, HandlerStaysWithTheDispatcherItRegisteredWith) {
  UiDispatcher first;
  auto handler = std::make_unique<Recorder>();
  ASSERT_TRUE(handler->postDelayed(message(1), 10));
  ASSERT_TRUE(handler->post(message(2)));
  {
    UiDispatcher second;  // the current one from here
    // The handler uses the pointer stored when it was built, not the current one, so the wake goes
    // to the first dispatcher and makes its count 2.
    ASSERT_TRUE(handler->post(message(3)));
    EXPECT_EQ(first.pendingWakes(), 2u);
    EXPECT_EQ(second.pendingWakes(), 0u);
    // The destructor has to work on the first dispatcher's list and lock. Going through the
    // current one would leave message 1 listed there with a dead handler address.
    handler.reset();
    EXPECT_EQ(deleted, 3) << "its delayed and queued messages went with it";
    EXPECT_TRUE(second.timerCalls().empty());
  }
  // The first dispatcher must not know the handler any more.
  first.now += 20;
  first.onTimer();
  first.runWakes();
  EXPECT_EQ(deleted, 3);
  EXPECT_EQ(first.timerCalls().back(), kKilled);
}

TEST_F(HandlerTest, EndOfTheDispatchersTurnDetachesItsHandlers) {
  UiDispatcher dispatcher;
  Recorder handler;
  ASSERT_TRUE(handler.postDelayed(message(1), 10));
  ASSERT_TRUE(handler.post(message(2)));
  // Called here on a dispatcher that lives on; its destructor calls it again, which must be
  // harmless.
  dispatcher.resetCurrent();
  EXPECT_EQ(Handler::HandlerDispatcher::current(), nullptr);
  EXPECT_EQ(deleted, 1) << "the delayed message is the dispatcher's";
  std::unique_ptr<Numbered> kept(message(3));
  EXPECT_FALSE(handler.post(kept.get()));
  EXPECT_FALSE(handler.postDelayed(kept.get(), 5));

  // Its turn again: only handlers made from now on register with it.
  Handler::HandlerDispatcher::setCurrent(&dispatcher);
  Recorder later;
  EXPECT_FALSE(handler.post(kept.get()));
  // Accepted because resetCurrent clears its ending mark once the handlers are detached, so the
  // same dispatcher can serve again.
  ASSERT_TRUE(later.post(message(4)));
  dispatcher.now += 20;
  dispatcher.onTimer();
  // Two wakes run: the old one for the detached handler, which dispatch ignores although message 2
  // is still queued there, and the one for message 4.
  dispatcher.runWakes();
  EXPECT_TRUE(handler.received.empty());
  EXPECT_EQ(later.received, std::vector<int>{4});
}

// Message for threads: counts its deletions atomically.
struct Counted : Handler::Message {
  // The counter must outlive every message. It is atomic because posting threads and the test
  // thread both delete messages.
  explicit Counted(std::atomic<int>* deleted) : deleted(deleted) {}
  ~Counted() override { deleted->fetch_add(1); }
  std::atomic<int>* deleted;
};

// Gives the posting threads a concrete handler. The test that uses it runs no dispatch, so
// accepted messages stay queued until their handler is destroyed.
class Discarding : public Handler {
 public:
  void handleMessage(Message* message) override { delete message; }
};

// Threads post while the dispatcher is destroyed under them. resetCurrent must let the posts in
// progress finish and refuse later ones. Comparing messages created with messages deleted shows a
// leak as too few deletions.
TEST_F(HandlerTest, DispatcherDestroyedWhileThreadsPostEndsEveryPostCleanly) {
  constexpr int kRounds = 20;
  constexpr int kThreads = 4;
  constexpr int kAcceptedBeforeDestroy = 50;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    // Must exist before the handlers are built, or they would not register and every post would be
    // refused.
    auto dispatcher = std::make_unique<UiDispatcher>();
    std::vector<std::unique_ptr<Discarding>> handlers;
    for (int t = 0; t < kThreads; ++t) handlers.push_back(std::make_unique<Discarding>());
    std::atomic<int> created{0};
    std::atomic<int> deletedCount{0};
    std::atomic<int> accepted{0};
    std::atomic<int> acceptedLate{0};
    std::atomic<bool> destroyed{false};
    // One deadline bounds both the wait for accepted posts and the threads' wait for the
    // destruction, so a failure is reported instead of hanging the test.
    const auto giveUp = std::chrono::steady_clock::now() + testsupport::kPatience;
    std::vector<std::unique_ptr<os::Thread>> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.push_back(std::make_unique<os::Thread>());
      // Picks the handler on the test thread. The lambda captures by reference, so indexing with t
      // inside it would read a loop variable that has moved on.
      Handler& handler = *handlers[t];
      threads.back()->start([&] {
        for (int i = 0;; ++i) {
          auto* message = new Counted(&deletedCount);
          created.fetch_add(1);
          bool queued;
          // Each third message, from i = 0 on, goes through the delayed list, so that postDelayed
          // and removeDelayed also run against the destruction.
          if (i % 3 == 0) {
            // A delayed message taken back belongs to the poster again; one that stays
            // listed is deleted with the dispatcher's turn.
            queued = handler.postDelayed(message, 60000);
            if (queued && handler.removeDelayed(message)) delete message;
          } else {
            queued = handler.post(message);
          }
          if (queued) {
            // Counts successful posts, including delayed messages that were taken back at once.
            accepted.fetch_add(1);
            continue;
          }
          delete message;
          // Refused: the dispatcher is ending its turn. Once it is gone, posts must
          // still be refused, not reach freed memory.
          while (!destroyed.load() && std::chrono::steady_clock::now() < giveUp) std::this_thread::yield();
          auto* late = new Counted(&deletedCount);
          created.fetch_add(1);
          if (handler.post(late)) {
            acceptedLate.fetch_add(1);
          } else {
            delete late;
          }
          return;
        }
      });
    }
    // The threshold is a total of 4 * 50 = 200 over all threads, not a minimum for each, so that
    // posting is well under way when the destruction starts.
    while (accepted.load() < kThreads * kAcceptedBeforeDestroy && std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::yield();
    }
    // Destroyed whatever happens: the posting threads end only then.
    EXPECT_GE(accepted.load(), kThreads * kAcceptedBeforeDestroy) << "posts did not get through";
    dispatcher.reset();
    // Set only after reset has returned, so that the late posts really meet a dispatcher that is
    // gone.
    destroyed.store(true);
    // The threads use the handlers and the counters by reference, so they must have ended before
    // the handlers are cleared and the totals compared.
    for (auto& thread : threads) thread->join();
    EXPECT_EQ(acceptedLate.load(), 0);
    handlers.clear();  // their queues
    EXPECT_EQ(deletedCount.load(), created.load()) << "every message freed once";
  }
}

// The dispatcher's lock, made to fail on request.
class FailingLock : public Handler::HandlerDispatcher::Lock {
 public:
  // Fails before touching the mutex, so a false result leaves nothing to release; Locked calls
  // release only when acquire returned true.
  bool acquire() override {
    if (fail.load()) return false;
    mutex_.lock();
    return true;
  }
  void release() override { mutex_.unlock(); }
  std::atomic<bool> fail{false};

 private:
  std::mutex mutex_;
};

// Global because the trace sink is a plain function and has no argument to carry a counter.
std::atomic<int> gLockErrors{0};

void countLockErrors(const char*, int, int level, const char*, const char* format, va_list) {
  // Matches the unexpanded format string, so it depends on the wording of the message that Locked
  // logs.
  if (level == kTraceError && std::strstr(format, "lock wait failed")) gLockErrors.fetch_add(1);
}

TEST_F(HandlerTest, LockThatCannotBeTakenRefusesTheOperationWithATrace) {
  auto owned = std::make_unique<FailingLock>();
  // The dispatcher takes ownership of the lock, so this reference is valid only as long as the
  // dispatcher lives.
  FailingLock& lock = *owned;
  UiDispatcher dispatcher(std::move(owned));
  Recorder handler;
  ASSERT_TRUE(handler.post(message(1)));
  std::unique_ptr<Numbered> delayed(message(2));
  ASSERT_TRUE(handler.postDelayed(delayed.get(), 5));

  const TraceSink saved = traceSink();
  setTraceSink(countLockErrors);
  gLockErrors = 0;
  lock.fail = true;
  std::unique_ptr<Numbered> refused(message(3));
  EXPECT_FALSE(handler.post(refused.get()));
  EXPECT_FALSE(handler.postDelayed(refused.get(), 5));
  EXPECT_FALSE(handler.removeDelayed(delayed.get()));
  // Moves to 1010, past the due time of 1005, so that only the failing lock keeps message 2 from
  // being delivered.
  dispatcher.now += 10;
  dispatcher.onTimer();
  dispatcher.runWakes();
  lock.fail = false;
  setTraceSink(saved);
  // One failed wait each for post, postDelayed, removeDelayed, onTimer and the single dispatch.
  // onTimer returns at its first failure and so does not go on to refreshTimer.
  EXPECT_EQ(gLockErrors.load(), 5);
  EXPECT_TRUE(handler.received.empty()) << "nothing is handled without the lock";
  // runWakes took the one wake off before its dispatch was refused, and the refused post never got
  // as far as wake. Message 1 is now queued with no wake of its own.
  EXPECT_EQ(dispatcher.pendingWakes(), 0u);

  // The lock back, everything still in place goes on.
  EXPECT_TRUE(handler.removeDelayed(delayed.get()));
  // The wake for message 4 also delivers message 1, because a dispatch serves everything queued
  // when it begins.
  ASSERT_TRUE(handler.post(message(4)));
  dispatcher.runWakes();
  EXPECT_EQ(handler.received, (std::vector<int>{1, 4}));
}

TEST_F(HandlerTest, PostsFromThreeThreadsKeepEachThreadsOrder) {
  UiDispatcher dispatcher;
  Recorder handler;
  constexpr int kThreads = 3;
  constexpr int kEach = 500;
  std::atomic<int> failed{0};
  std::vector<std::unique_ptr<os::Thread>> threads;
  std::vector<int> deletedBy(kThreads, 0);  // one counter per thread: no shared writes
  for (int t = 0; t < kThreads; ++t) {
    threads.push_back(std::make_unique<os::Thread>());
    threads.back()->start([&, t] {
      for (int i = 0; i < kEach; ++i) {
        // The number encodes its sender: thread 2 at i = 7 posts 2 * 500 + 7 = 1007, and 1007 /
        // 500 gives 2 again.
        if (!handler.post(new Numbered(t * kEach + i, &deletedBy[t]))) ++failed;
      }
    });
  }
  // The test thread acts as the UI thread, dispatching while the posts arrive. A lost
  // post must fail the test, not hang it.
  dispatcher.pumpUntil([&] { return handler.received.size() >= size_t{kThreads * kEach}; });
  // received needs no lock: only this thread dispatches, and so only it appends to or reads the
  // vector.
  for (auto& thread : threads) thread->join();
  // Runs wakes that arrived after the last pump. One dispatch can deliver messages whose own wakes
  // come later, so some may be left over even when all messages are in.
  dispatcher.runWakes();
  EXPECT_EQ(failed.load(), 0);
  ASSERT_EQ(handler.received.size(), size_t{kThreads * kEach});
  // Starts below every number, since thread 0 begins at 0. Order is checked within each thread
  // only; the threads may interleave freely.
  std::vector<int> last(kThreads, -1);
  for (int n : handler.received) {
    const int t = n / kEach;
    EXPECT_GT(n, last[t]) << "thread " << t << " out of order";
    last[t] = n;
  }
}

}  // namespace
}  // namespace quillora
