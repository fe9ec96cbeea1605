// A real window under Wine receives messages posted from its own and another thread.
#include <windows.h>

#include <gtest/gtest.h>

#include <thread>

namespace {

constexpr UINT kPing = WM_USER + 7;

struct Received {
  int count = 0;
  WPARAM lastW = 0;
  LPARAM lastL = 0;
};

LRESULT CALLBACK pingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == kPing) {
    // The pointer is set only after CreateWindowExW returns, so kPing must not arrive earlier;
    // messages sent during creation take the DefWindowProcW path and never touch it.
    auto* received = reinterpret_cast<Received*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    ++received->count;
    received->lastW = wParam;
    received->lastL = lParam;
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

TEST(WindowMessage, PostedMessagesReachAWindowProcedure) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = pingProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"QuilloraToolchainPing";
  ASSERT_NE(RegisterClassW(&wc), 0);
  HWND hwnd = CreateWindowExW(0, wc.lpszClassName, L"ping", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                              wc.hInstance, nullptr);
  ASSERT_NE(hwnd, nullptr) << "no window: is DISPLAY set?";
  Received received;
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&received));

  ASSERT_TRUE(PostMessageW(hwnd, kPing, 7, 9));
  // Joining before the loop means both posts have been made, in a fixed order: (7, 9), then (8,
  // 10). That is why the last values seen must be 8 and 10.
  std::thread poster([hwnd] { PostMessageW(hwnd, kPing, 8, 10); });
  poster.join();

  MSG msg;
  const DWORD deadline = GetTickCount() + 5000;
  // PeekMessageW returns at once on an empty queue, so a lost message ends in a failed count after
  // about five seconds instead of a hang.
  while (received.count < 2 && GetTickCount() < deadline) {
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      DispatchMessageW(&msg);
    } else {
      Sleep(1);
    }
  }
  EXPECT_EQ(received.count, 2);
  EXPECT_EQ(received.lastW, 8u);
  EXPECT_EQ(received.lastL, 10);
  // The window goes first, because a class cannot be unregistered while a window of it exists.
  DestroyWindow(hwnd);
  UnregisterClassW(wc.lpszClassName, wc.hInstance);
}

}  // namespace
