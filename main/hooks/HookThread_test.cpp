#include "main/hooks/HookThread.h"

#include <gtest/gtest.h>

#include <atomic>

#include "main/board/BoardTestSupport.h"

namespace main {
namespace {

std::atomic<uint32_t> fakeNow{0};
// The hook thread reads the clock once a tick: the count tells when a tick has passed.
std::atomic<uint32_t> clockReads{0};
uint32_t fakeClock() {
  ++clockReads;
  return fakeNow.load();
}
// Returns once the thread has read the clock `ticks` more times.
bool awaitTicks(uint32_t ticks) {
  const uint32_t from = clockReads.load();
  return quillora::testsupport::awaitTrue([&] { return clockReads.load() >= from + ticks; });
}
int32_t ignoreMouse(int32_t, int32_t, int32_t) { return 0; }

class HookThreadTest : public ::testing::Test {
 protected:
  HookThreadTest() : thread(ignoreMouse, fakeClock) {
    fakeNow = 5000;
    setUpHooks(GetModuleHandleW(nullptr));
  }
  ~HookThreadTest() override {
    thread.stop();
    tearDownHooks();
  }
  testsupport::TraceLines trace;
  HookThread thread;
};

TEST_F(HookThreadTest, ReinstallsTheMouseHookAfterAnHourWithoutMouseEvents) {
  ASSERT_TRUE(thread.start());
  EXPECT_TRUE(trace.has("Hooking: start thread"));
  // The thread's own timer ticks with the fake clock: a full tick at each time.
  fakeNow = 5000 + 3599999;
  ASSERT_TRUE(awaitTicks(2));
  EXPECT_FALSE(trace.has("Reinstall MouseHook"));
  fakeNow = 5000 + 3600000;
  EXPECT_TRUE(quillora::testsupport::awaitTrue([&] { return trace.has("Hooking: Reinstall MouseHook"); }));
  ASSERT_TRUE(awaitTicks(1));
  EXPECT_FALSE(thread.watch().due(5000 + 3600000)) << "the re-install counts as an event";
}

// A tray click or mode command sets the last event back: the thread's own next tick
// re-installs.
TEST_F(HookThreadTest, ARequestIsCarriedOutAtTheNextTick) {
  ASSERT_TRUE(thread.start());
  thread.watch().requestReinstall(fakeNow);
  EXPECT_TRUE(quillora::testsupport::awaitTrue([&] { return trace.has("Reinstall MouseHook"); }));
}

LRESULT CALLBACK refuseCreation(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) return FALSE;
  return DefWindowProcW(window, message, wParam, lParam);
}

// Without its window the thread does not run: the hook codes would land on the caller.
TEST_F(HookThreadTest, WithoutItsWindowItReportsThatItDidNotStart) {
  WNDCLASSW blocker = {};
  blocker.lpfnWndProc = refuseCreation;
  blocker.hInstance = GetModuleHandleW(nullptr);
  blocker.lpszClassName = L"Quillora 3.0 : Hooks";
  ASSERT_NE(RegisterClassW(&blocker), 0);
  EXPECT_FALSE(thread.start());
  UnregisterClassW(blocker.lpszClassName, blocker.hInstance);
  EXPECT_EQ(thread.handle(), nullptr);
  EXPECT_TRUE(trace.has("Hooking: thread not started"));
}

// Stopped by its owner, the thread leaves the UI thread's queue alone.
TEST_F(HookThreadTest, StoppingPostsNoQuitToTheUiThread) {
  thread.setUiThread(GetCurrentThreadId());
  ASSERT_TRUE(thread.start());
  thread.stop();
  EXPECT_TRUE(trace.has("Hooking: exit thread"));
  MSG message;
  EXPECT_FALSE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

// Ended from elsewhere, it ends the board: WM_QUIT to the UI thread.
TEST_F(HookThreadTest, EndingOfItselfEndsTheUiThreadsLoop) {
  thread.setUiThread(GetCurrentThreadId());
  ASSERT_TRUE(thread.start());
  PostThreadMessageW(thread.id(), WM_QUIT, 0, 0);
  ASSERT_EQ(WaitForSingleObject(thread.handle(), 60000), WAIT_OBJECT_0);
  MSG message;
  EXPECT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

}  // namespace
}  // namespace main
