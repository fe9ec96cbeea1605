// Handler messages through a real hidden window and its message loop under Wine.
#include "platform_windows/gui/CDispatcherWnd.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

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

class CDispatcherWndTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(window.Create()) << "no window: is DISPLAY set?"; }

  Numbered* message(int n) { return new Numbered(n, &deleted); }

  // Runs this thread's message loop until done() or the limit; keeps the messages seen.
  template <class Done>
  bool pumpUntil(Done done, DWORD limitMs = 5000) {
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
  const int delays[] = {0, 200, 20, 20, 40, 10};  // by message number
  std::vector<DWORD> posted(6);
  auto postDelayed = [&](int n) {
    posted[n] = GetTickCount();
    return handler.postDelayed(message(n), delays[n]);
  };
  ASSERT_TRUE(postDelayed(1));
  // From another thread, and first in the list: the window must re-arm its own timer
  // instead of leaving it at 200 ms.
  std::thread worker([&] { postDelayed(5); });
  worker.join();
  for (int n : {2, 3, 4}) ASSERT_TRUE(postDelayed(n));
  std::unique_ptr<Numbered> removed(message(6));
  ASSERT_TRUE(handler.postDelayed(removed.get(), 30));
  ASSERT_TRUE(handler.removeDelayed(removed.get()));

  ASSERT_TRUE(pumpUntil([&] { return handler.received.size() == 5; }));
  EXPECT_EQ(handler.received, (std::vector<int>{5, 2, 3, 4, 1}));
  for (size_t i = 0; i < handler.received.size(); ++i) {
    const int n = handler.received[i];
    EXPECT_GE(handler.ticks[i] - posted[n], DWORD(delays[n])) << "message " << n << " came early";
    EXPECT_EQ(handler.threads[i], GetCurrentThreadId());
  }
  EXPECT_LT(handler.ticks[0] - posted[1], DWORD(delays[1])) << "the worker's message waited for the first timer";
  EXPECT_GE(timerTicks(), 2);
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

}  // namespace
}  // namespace platform_windows
