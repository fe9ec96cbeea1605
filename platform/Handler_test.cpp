// Handler messages against a fake dispatcher that records wakes and timer calls and
// lets the test run dispatch and onTimer with a clock it sets.
#include "platform/Handler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "os/Thread.h"

namespace quillora {
namespace {

constexpr int kKilled = -1;  // a killTimer call in FakeDispatcher::timerCalls

class FakeDispatcher : public Handler::HandlerDispatcher {
 public:
  FakeDispatcher() { setCurrent(this); }
  ~FakeDispatcher() override { resetCurrent(); }

  BOOL wake(Handler* handler) override {
    std::lock_guard<std::mutex> guard(mutex_);
    if (!wakeSucceeds) return FALSE;
    wakes_.push_back(handler);
    return TRUE;
  }
  void setTimer(int ms) override { timerCalls.push_back(ms); }
  void killTimer() override { timerCalls.push_back(kKilled); }

  // Runs dispatch once for every wake recorded so far, as the window's queue would.
  void runWakes() {
    std::vector<Handler*> wakes;
    {
      std::lock_guard<std::mutex> guard(mutex_);
      wakes.swap(wakes_);
    }
    for (Handler* handler : wakes) dispatch(handler);
  }
  size_t wakeCount() {
    std::lock_guard<std::mutex> guard(mutex_);
    return wakes_.size();
  }

  std::atomic<bool> wakeSucceeds{true};
  std::atomic<uint32_t> now{1000};
  std::vector<int> timerCalls;  // ms of each setTimer, kKilled for each killTimer

 protected:
  uint32_t currentTick() const override { return now.load(); }

 private:
  std::mutex mutex_;
  std::vector<Handler*> wakes_;
};

// Counts its own deletion, so that every path can be checked to free each message once.
struct Numbered : Handler::Message {
  Numbered(int n, int* deleted) : n(n), deleted(deleted) {}
  ~Numbered() override { ++*deleted; }
  int n;
  int* deleted;
};

class Recorder : public Handler {
 public:
  void handleMessage(Message* message) override {
    auto* numbered = static_cast<Numbered*>(message);
    received.push_back(numbered->n);
    delete numbered;
  }
  std::vector<int> received;
};

class HandlerTest : public ::testing::Test {
 protected:
  Numbered* message(int n) { return new Numbered(n, &deleted); }
  int deleted = 0;
};

TEST_F(HandlerTest, WithoutDispatcherPostsFailAndTheMessageStaysWithTheCaller) {
  Recorder early;  // built while no dispatcher exists: registers nothing
  std::unique_ptr<Numbered> kept(message(1));
  EXPECT_FALSE(early.post(kept.get()));
  EXPECT_FALSE(early.postDelayed(kept.get(), 10));
  EXPECT_FALSE(early.removeDelayed(kept.get()));

  FakeDispatcher dispatcher;
  EXPECT_FALSE(early.post(kept.get())) << "a handler built without dispatcher was never registered";
  EXPECT_FALSE(early.postDelayed(kept.get(), 10));
  EXPECT_EQ(dispatcher.wakeCount(), 0u);
  EXPECT_TRUE(dispatcher.timerCalls.empty());
  kept.reset();
  EXPECT_EQ(deleted, 1);
}

TEST_F(HandlerTest, EachPostWakesAndMessagesArriveInPostingOrder) {
  FakeDispatcher dispatcher;
  Recorder handler;
  for (int n = 1; n <= 3; ++n) ASSERT_TRUE(handler.post(message(n)));
  EXPECT_EQ(dispatcher.wakeCount(), 3u);
  dispatcher.dispatch(&handler);
  EXPECT_EQ(handler.received, (std::vector<int>{1, 2, 3})) << "one wake delivers all that was queued";
  dispatcher.runWakes();
  EXPECT_EQ(handler.received.size(), 3u) << "later wakes find nothing left";
  EXPECT_EQ(deleted, 3);
}

TEST_F(HandlerTest, FailedWakeIsReportedAndStrandsNothing) {
  FakeDispatcher dispatcher;
  Recorder handler;
  ASSERT_TRUE(handler.post(message(1)));
  dispatcher.wakeSucceeds = false;
  std::unique_ptr<Numbered> refused(message(2));
  EXPECT_FALSE(handler.post(refused.get()));
  dispatcher.wakeSucceeds = true;
  ASSERT_TRUE(handler.post(message(3)));
  dispatcher.runWakes();
  EXPECT_EQ(handler.received, (std::vector<int>{1, 3}));
  refused.reset();
  EXPECT_EQ(deleted, 3);
}

TEST_F(HandlerTest, PostToAnUnregisteredHandlerIsRefused) {
  FakeDispatcher dispatcher;
  Recorder handler;
  dispatcher.unregister(&handler);  // what the destructor does first
  std::unique_ptr<Numbered> kept(message(1));
  EXPECT_FALSE(handler.post(kept.get()));
  EXPECT_FALSE(handler.postDelayed(kept.get(), 5));
  EXPECT_EQ(dispatcher.wakeCount(), 0u);
}

TEST_F(HandlerTest, DestroyedHandlerFreesQueuedAndDelayedMessagesAndGetsNothingLater) {
  FakeDispatcher dispatcher;
  auto handler = std::make_unique<Recorder>();
  Recorder other;
  ASSERT_TRUE(handler->post(message(1)));
  ASSERT_TRUE(handler->post(message(2)));
  ASSERT_TRUE(handler->postDelayed(message(3), 50));
  ASSERT_TRUE(other.postDelayed(message(4), 80));
  handler.reset();
  EXPECT_EQ(deleted, 3);
  EXPECT_EQ(dispatcher.timerCalls.back(), 80) << "its first entry gone, the timer waits for the next one";

  dispatcher.runWakes();  // wakes for a handler that is gone
  dispatcher.now += 100;
  dispatcher.onTimer();
  EXPECT_EQ(other.received, (std::vector<int>{4}));
  EXPECT_EQ(dispatcher.timerCalls.back(), kKilled);
  EXPECT_EQ(deleted, 4);
}

TEST_F(HandlerTest, HandlerDestroyedWhileHandlingEndsTheDispatch) {
  FakeDispatcher dispatcher;
  struct SelfDestroying : Handler {
    void handleMessage(Message* message) override {
      ++handled;
      delete message;
      delete this;
    }
    int handled = 0;
  };
  auto* handler = new SelfDestroying;
  for (int n = 1; n <= 3; ++n) ASSERT_TRUE(handler->post(message(n)));
  dispatcher.runWakes();
  EXPECT_EQ(deleted, 3) << "one handled, two freed by the destructor";
}

TEST_F(HandlerTest, MessagePostedFromHandleMessageWaitsForItsOwnWake) {
  FakeDispatcher dispatcher;
  struct Reposting : Handler {
    void handleMessage(Message* message) override {
      ++handled;
      if (!post(message)) delete message;  // forever, unless something stops it
    }
    int handled = 0;
  };
  Reposting handler;
  ASSERT_TRUE(handler.post(message(1)));
  dispatcher.runWakes();
  EXPECT_EQ(handler.handled, 1);
  EXPECT_EQ(dispatcher.wakeCount(), 1u);
  dispatcher.runWakes();
  EXPECT_EQ(handler.handled, 2);
}

TEST_F(HandlerTest, DelayedMessagesArriveInDueOrderEqualDueFirstInFirstOut) {
  FakeDispatcher dispatcher;
  Recorder handler;
  struct Post {
    int n;
    int ms;
  };
  const Post posts[] = {{1, 30}, {2, 10}, {3, 30}, {4, 20}, {5, 10}, {6, -5}};
  for (const Post& p : posts) ASSERT_TRUE(handler.postDelayed(message(p.n), p.ms));
  dispatcher.now += 40;
  dispatcher.onTimer();
  EXPECT_EQ(handler.received, (std::vector<int>{6, 2, 5, 4, 1, 3}));
  EXPECT_EQ(dispatcher.timerCalls.back(), kKilled);
}

TEST_F(HandlerTest, TimerFollowsTheFirstEntryAndNothingComesEarly) {
  FakeDispatcher dispatcher;
  Recorder handler;
  ASSERT_TRUE(handler.postDelayed(message(1), 100));
  EXPECT_EQ(dispatcher.timerCalls, (std::vector<int>{100}));
  ASSERT_TRUE(handler.postDelayed(message(2), 500));
  EXPECT_EQ(dispatcher.timerCalls, (std::vector<int>{100})) << "not the first entry: timer unchanged";
  ASSERT_TRUE(handler.postDelayed(message(3), 40));
  EXPECT_EQ(dispatcher.timerCalls.back(), 40) << "a new first entry re-arms with its own delay";

  dispatcher.now += 39;  // a tick that comes before anything is due
  dispatcher.onTimer();
  EXPECT_TRUE(handler.received.empty());
  EXPECT_EQ(dispatcher.timerCalls.back(), 1);

  dispatcher.now += 1;
  dispatcher.onTimer();
  EXPECT_EQ(handler.received, (std::vector<int>{3}));
  EXPECT_EQ(dispatcher.timerCalls.back(), 60) << "re-armed for the remaining time of the next entry";

  dispatcher.now += 60;
  dispatcher.onTimer();
  EXPECT_EQ(dispatcher.timerCalls.back(), 400);
  dispatcher.now += 400;
  dispatcher.onTimer();
  EXPECT_EQ(handler.received, (std::vector<int>{3, 1, 2}));
  EXPECT_EQ(dispatcher.timerCalls.back(), kKilled);

  dispatcher.onTimer();  // a stray tick on an empty list
  EXPECT_EQ(dispatcher.timerCalls.back(), kKilled);
}

TEST_F(HandlerTest, DueTimesAreComparedAcrossTheTickCountWrap) {
  FakeDispatcher dispatcher;
  Recorder handler;
  dispatcher.now = 0xFFFFFFF0u;
  ASSERT_TRUE(handler.postDelayed(message(1), 100));  // due after the wrap
  ASSERT_TRUE(handler.postDelayed(message(2), 5));    // due before it
  dispatcher.now += 10;
  dispatcher.onTimer();
  EXPECT_EQ(handler.received, (std::vector<int>{2}));
  EXPECT_EQ(dispatcher.timerCalls.back(), 90);
  dispatcher.now += 90;
  dispatcher.onTimer();
  EXPECT_EQ(handler.received, (std::vector<int>{2, 1}));
}

TEST_F(HandlerTest, RemoveDelayedTakesTheMessageBackOnceAndReArms) {
  FakeDispatcher dispatcher;
  Recorder handler;
  Recorder other;
  std::unique_ptr<Numbered> first(message(1));
  ASSERT_TRUE(handler.postDelayed(first.get(), 20));
  ASSERT_TRUE(handler.postDelayed(message(2), 70));
  EXPECT_FALSE(other.removeDelayed(first.get())) << "only the handler that posted it";
  dispatcher.now += 10;
  EXPECT_TRUE(handler.removeDelayed(first.get()));
  EXPECT_FALSE(handler.removeDelayed(first.get()));
  EXPECT_EQ(dispatcher.timerCalls.back(), 60) << "the timer now waits for the new first entry";
  first.reset();

  dispatcher.now += 60;
  dispatcher.onTimer();
  EXPECT_EQ(handler.received, (std::vector<int>{2}));
  std::unique_ptr<Numbered> only(message(3));
  ASSERT_TRUE(handler.postDelayed(only.get(), 5));
  EXPECT_TRUE(handler.removeDelayed(only.get()));
  EXPECT_EQ(dispatcher.timerCalls.back(), kKilled);
}

TEST_F(HandlerTest, DispatcherDestroyedWithDelayedMessagesFreesThem) {
  Recorder* handler;
  {
    FakeDispatcher dispatcher;
    handler = new Recorder;
    ASSERT_TRUE(handler->postDelayed(message(1), 10));
    ASSERT_TRUE(handler->post(message(2)));
  }
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(Handler::HandlerDispatcher::current(), nullptr);
  delete handler;  // its own queue
  EXPECT_EQ(deleted, 2);
}

TEST_F(HandlerTest, PostsFromThreeThreadsKeepEachThreadsOrder) {
  FakeDispatcher dispatcher;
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
        if (!handler.post(new Numbered(t * kEach + i, &deletedBy[t]))) ++failed;
      }
    });
  }
  // The test thread acts as the UI thread, dispatching while the posts arrive.
  while (handler.received.size() < size_t{kThreads * kEach}) dispatcher.runWakes();
  for (auto& thread : threads) thread->join();
  dispatcher.runWakes();
  EXPECT_EQ(failed.load(), 0);
  ASSERT_EQ(handler.received.size(), size_t{kThreads * kEach});
  std::vector<int> last(kThreads, -1);
  for (int n : handler.received) {
    const int t = n / kEach;
    EXPECT_GT(n, last[t]) << "thread " << t << " out of order";
    last[t] = n;
  }
}

}  // namespace
}  // namespace quillora
