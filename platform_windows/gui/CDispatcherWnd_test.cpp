// Handler messages through a real hidden window and its message loop under Wine.
#include "platform_windows/gui/CDispatcherWnd.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "os/AwaitTestSupport.h"

namespace platform_windows {
namespace {

using quillora::Handler;

struct Numbered : Handler::Message {
  Numbered(int n, std::atomic<int>* deleted) : n(n), deleted(deleted) {}
  ~Numbered() override { ++*deleted; }
  int n;
  std::atomic<int>* deleted;
};

// Records what it receives, when, and on which thread.
class Recorder : public Handler {
 public:
  void handleMessage(Message* message) override {
    auto* numbered = static_cast<Numbered*>(message);
    received.push_back(numbered->n);
    ticks.push_back(GetTickCount());
    threads.push_back(GetCurrentThreadId());
    delete numbered;
  }
  std::vector<int> received;
  std::vector<DWORD> ticks;
  std::vector<DWORD> threads;
};

// How long a test waits for the window before it fails instead of hanging.
constexpr DWORD kWatchdogMs = static_cast<DWORD>(quillora::testsupport::kPatience.count());

class CDispatcherWndTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(window.Create()) << "no window: is DISPLAY set?"; }

  Numbered* message(int n) { return new Numbered(n, &deleted); }

  // Runs this thread's message loop until done() or the limit; keeps the messages seen.
  template <class Done>
  bool pumpUntil(Done done, DWORD limitMs = kWatchdogMs) {
    const DWORD start = GetTickCount();
    while (!done()) {
      if (GetTickCount() - start > limitMs) return false;
      MSG msg;
      if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        seen.push_back(msg);
        DispatchMessageW(&msg);
      } else {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
      }
    }
    return true;
  }
  int timerTicks() const {
    int count = 0;
    for (const MSG& msg : seen)
      count += msg.message == WM_TIMER && msg.hwnd == window.GetSafeHwnd() && msg.wParam == 21;
    return count;
  }

  CDispatcherWnd window;
  std::atomic<int> deleted{0};
  std::vector<MSG> seen;
};

TEST_F(CDispatcherWndTest, WindowIsTheCurrentDispatcherWhileItExists) {
  EXPECT_EQ(Handler::HandlerDispatcher::current(), &window);
  Recorder handler;
  window.DestroyWindow();
  EXPECT_EQ(window.GetSafeHwnd(), nullptr);
  EXPECT_EQ(Handler::HandlerDispatcher::current(), nullptr);
  std::unique_ptr<Numbered> kept(message(1));
  EXPECT_FALSE(handler.post(kept.get()));
}

TEST_F(CDispatcherWndTest, Message1276CarriesTheHandler) {
  Recorder handler;
  ASSERT_TRUE(handler.post(message(7)));
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, window.GetSafeHwnd(), 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.message, 1276u);
  EXPECT_EQ(msg.wParam, 0u);
  EXPECT_EQ(msg.lParam, reinterpret_cast<LPARAM>(&handler));
  ASSERT_TRUE(pumpUntil([&] { return !handler.received.empty(); }));
  EXPECT_EQ(handler.received, std::vector<int>{7});
}

TEST_F(CDispatcherWndTest, ImmediateMessagesFromThreadsArriveInOrderOnTheWindowThread) {
  Recorder handler;
  constexpr int kThreads = 3;
  constexpr int kEach = 50;
  std::atomic<int> failed{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        if (!handler.post(message(t * kEach + i))) ++failed;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  ASSERT_TRUE(pumpUntil([&] { return handler.received.size() == size_t{kThreads * kEach}; }));
  EXPECT_EQ(failed.load(), 0);
  std::vector<int> last(kThreads, -1);
  for (int n : handler.received) {
    EXPECT_GT(n, last[n / kEach]);
    last[n / kEach] = n;
  }
  for (DWORD thread : handler.threads) EXPECT_EQ(thread, GetCurrentThreadId());
}

TEST_F(CDispatcherWndTest, DelayedMessagesRunOnTimer21InDueOrderNeverEarly) {
  Recorder handler;
  // Message 1 waits an hour: the others come only if the timer follows each new first
  // entry, and the watchdog fails the test otherwise.
  const int delays[] = {0, 3600000, 20, 20, 40, 10};  // by message number
  std::vector<DWORD> posted(6);
  auto postDelayed = [&](int n, Numbered* m) {
    posted[n] = GetTickCount();
    return handler.postDelayed(m, delays[n]);
  };
  std::unique_ptr<Numbered> hour(message(1));
  ASSERT_TRUE(postDelayed(1, hour.get()));
  // From another thread, and first in the list: the window must re-arm its own timer
  // instead of leaving it at an hour.
  std::thread worker([&] { postDelayed(5, message(5)); });
  worker.join();
  for (int n : {2, 3, 4}) ASSERT_TRUE(postDelayed(n, message(n)));
  std::unique_ptr<Numbered> removed(message(6));
  ASSERT_TRUE(handler.postDelayed(removed.get(), 30));
  ASSERT_TRUE(handler.removeDelayed(removed.get()));

  ASSERT_TRUE(pumpUntil([&] { return handler.received.size() == 4; }));
  EXPECT_EQ(handler.received, (std::vector<int>{5, 2, 3, 4}));
  for (size_t i = 0; i < handler.received.size(); ++i) {
    const int n = handler.received[i];
    EXPECT_GE(handler.ticks[i] - posted[n], DWORD(delays[n])) << "message " << n << " came early";
    EXPECT_EQ(handler.threads[i], GetCurrentThreadId());
  }
  // A late first tick finds all four due at once: how many ticks it took varies.
  EXPECT_GE(timerTicks(), 1) << "the delayed messages run on timer 21";

  ASSERT_TRUE(handler.removeDelayed(hour.get()));
  const int ticks = timerTicks();
  const DWORD end = GetTickCount() + 60;
  pumpUntil([&] { return GetTickCount() > end; });
  EXPECT_EQ(timerTicks(), ticks) << "the timer runs on after the list emptied";
}

TEST_F(CDispatcherWndTest, DestroyedHandlerFreesWhatWasPendingAndGetsNothing) {
  auto handler = std::make_unique<Recorder>();
  ASSERT_TRUE(handler->post(message(1)));
  ASSERT_TRUE(handler->post(message(2)));
  ASSERT_TRUE(handler->postDelayed(message(3), 10));
  handler.reset();
  EXPECT_EQ(deleted.load(), 3);
  Recorder other;  // may even take the same address: the stale wakes find its queue empty
  ASSERT_TRUE(other.postDelayed(message(4), 30));
  ASSERT_TRUE(pumpUntil([&] { return !other.received.empty(); }));
  EXPECT_EQ(other.received, std::vector<int>{4});
  EXPECT_EQ(deleted.load(), 4);
}

TEST_F(CDispatcherWndTest, WakeThatCannotBePostedIsReportedAsFailure) {
  // A dispatcher whose window died with its thread: every post must fail, not vanish.
  window.DestroyWindow();
  CDispatcherWnd orphan;
  std::thread owner([&] { ASSERT_TRUE(orphan.Create()); });
  owner.join();
  ASSERT_EQ(Handler::HandlerDispatcher::current(), &orphan);
  ASSERT_FALSE(IsWindow(orphan.GetSafeHwnd())) << "the window lives on after its thread";
  Recorder handler;
  std::unique_ptr<Numbered> kept(message(1));
  EXPECT_FALSE(handler.post(kept.get()));
  orphan.DestroyWindow();
  EXPECT_EQ(Handler::HandlerDispatcher::current(), nullptr);
}

// Counts its deletions from any thread.
struct Counted : Handler::Message {
  explicit Counted(std::atomic<int>* deleted) : deleted(deleted) {}
  ~Counted() override { deleted->fetch_add(1); }
  std::atomic<int>* deleted;
};

class Discarding : public Handler {
 public:
  void handleMessage(Message* message) override { delete message; }
};

TEST_F(CDispatcherWndTest, DispatcherDestroyedWhileThreadsPostEndsEveryPostCleanly) {
  constexpr int kRounds = 5;
  constexpr int kThreads = 4;
  constexpr int kAcceptedBeforeDestroy = 200;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    auto dispatcher = std::make_unique<CDispatcherWnd>();
    ASSERT_TRUE(dispatcher->Create());
    std::vector<std::unique_ptr<Discarding>> handlers;
    for (int t = 0; t < kThreads; ++t) handlers.push_back(std::make_unique<Discarding>());
    std::atomic<int> created{0};
    std::atomic<int> deletedCount{0};
    std::atomic<int> accepted{0};
    std::atomic<int> acceptedLate{0};
    std::atomic<bool> destroyed{false};
    const DWORD start = GetTickCount();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      Handler& handler = *handlers[t];
      threads.emplace_back([&] {
        for (int i = 0;; ++i) {
          auto* posted = new Counted(&deletedCount);
          created.fetch_add(1);
          bool queued;
          if (i % 3 == 0) {
            queued = handler.postDelayed(posted, 60000);
            if (queued && handler.removeDelayed(posted)) delete posted;
          } else {
            queued = handler.post(posted);
          }
          if (queued) {
            accepted.fetch_add(1);
            continue;
          }
          delete posted;
          // Refused: the dispatcher is ending its turn (or its window's queue is full).
          // Once it is gone, posts must still be refused.
          while (!destroyed.load() && GetTickCount() - start < kWatchdogMs) SwitchToThread();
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
    // Not dispatched here: the posting threads would keep this thread from the lock.
    while (accepted.load() < kThreads * kAcceptedBeforeDestroy && GetTickCount() - start < kWatchdogMs) {
      SwitchToThread();
    }
    // Destroyed whatever happens: the posting threads end only then.
    EXPECT_GE(accepted.load(), kThreads * kAcceptedBeforeDestroy);
    dispatcher.reset();
    destroyed.store(true);
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(acceptedLate.load(), 0);
    handlers.clear();
    EXPECT_EQ(deletedCount.load(), created.load()) << "every message freed once";
  }
}

}  // namespace
}  // namespace platform_windows
