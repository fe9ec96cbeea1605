// The host's side of the cast and remote modes' window creators, with stand-in windows:
// the modes themselves run nowhere yet.
#include "launchers/host/ModeWindows.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <thread>

#include "os/AwaitTestSupport.h"
#include "platform/TraceTestSupport.h"

namespace host {
namespace {

DWORD creatorThread = 0;
int created = 0;

LRESULT CALLBACK standInProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

// A mode's window as its creator makes it: on the calling thread.
HWND createStandIn() {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = standInProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"ModeWindowsTestStandIn";
  RegisterClassW(&windowClass);
  creatorThread = GetCurrentThreadId();
  ++created;
  return CreateWindowExW(WS_EX_TOOLWINDOW, L"ModeWindowsTestStandIn", L"stand-in", WS_POPUP, 0, 0, 1, 1, nullptr,
                         nullptr, windowClass.hInstance, nullptr);
}

HWND createNothing() {
  ++created;
  return nullptr;
}

TEST(ModeWindows, EachModesCreatorRunsDuringTheHandOverAndItsWindowIsKeptUntilTheEnd) {
  for (const ModeWindows::Mode mode : {ModeWindows::kCastClient, ModeWindows::kCastServer, ModeWindows::kRemoteServer}) {
    SCOPED_TRACE(mode);
    ModeWindows windows;
    created = 0;
    creatorThread = 0;
    const HWND window = windows.hand(mode, createStandIn);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(creatorThread, GetCurrentThreadId());
    EXPECT_EQ(windows.window(mode), window);
    EXPECT_TRUE(windows.owns(mode, window));
    for (const ModeWindows::Mode other : {ModeWindows::kCastClient, ModeWindows::kCastServer, ModeWindows::kRemoteServer}) {
      if (other != mode) {
        EXPECT_FALSE(windows.owns(other, window));
      }
    }
    EXPECT_FALSE(windows.owns(mode, nullptr));
    // The mode's own end: its window already gone.
    DestroyWindow(window);
    EXPECT_EQ(windows.hand(mode, nullptr), nullptr);
    EXPECT_FALSE(windows.owns(mode, window));
  }
}

// A mode that ends with its window still open leaves none behind.
TEST(ModeWindows, AWindowStillOpenAtTheEndIsClosed) {
  ModeWindows windows;
  const HWND window = windows.hand(ModeWindows::kRemoteServer, createStandIn);
  ASSERT_TRUE(IsWindow(window));
  windows.hand(ModeWindows::kRemoteServer, nullptr);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(windows.window(ModeWindows::kRemoteServer), nullptr);
}

// The end handed over from another thread than the window's: it is asked to close.
TEST(ModeWindows, AWindowOfAnotherThreadIsAskedToClose) {
  ModeWindows windows;
  HWND window = nullptr;
  HANDLE made = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread mode([&] {
    window = windows.hand(ModeWindows::kCastServer, createStandIn);
    SetEvent(made);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      DispatchMessageW(&message);
      if (!IsWindow(window)) break;
    }
  });
  WaitForSingleObject(made, INFINITE);
  CloseHandle(made);
  ASSERT_NE(window, nullptr);
  windows.hand(ModeWindows::kCastServer, nullptr);
  EXPECT_TRUE(quillora::testsupport::awaitTrue([&] { return !IsWindow(window); }));
  mode.join();
}

TEST(ModeWindows, ACreatorThatMakesNoWindowIsTracedAndNothingKept) {
  ModeWindows windows;
  quillora::testsupport::TraceLines trace;
  created = 0;
  EXPECT_EQ(windows.hand(ModeWindows::kCastClient, createNothing), nullptr);
  EXPECT_EQ(created, 1);
  EXPECT_EQ(windows.window(ModeWindows::kCastClient), nullptr);
  EXPECT_TRUE(trace.has("cast client window not created"));
}

}  // namespace
}  // namespace host
