/*
 * Checks sendBounded against a window that answers, a destroyed one, a null handle and one whose
 * thread is blocked, using a popup that answers one private message with 42.
 */
#include "launchers/host/BoundedSend.h"

#include <gtest/gtest.h>

#include <thread>

namespace host {
namespace {

constexpr UINT kAsk = WM_APP + 7;

LRESULT CALLBACK answerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // An answer other than 0 cannot be mistaken for the 0 that sendBounded gives on failure.
  if (message == kAsk) return 42;
  return DefWindowProcW(window, message, wParam, lParam);
}

HWND makeWindow() {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = answerProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"BoundedSendTest";
  RegisterClassW(&windowClass);
  return CreateWindowExW(0, L"BoundedSendTest", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, windowClass.hInstance,
                         nullptr);
}

TEST(BoundedSendTest, AWindowThatAnswersGivesItsAnswerAndAGoneOneNothing) {
  HWND window = makeWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(sendBounded(window, kAsk, 0, 0), 42);
  DestroyWindow(window);
  EXPECT_EQ(sendBounded(window, kAsk, 0, 0), 0);
  EXPECT_EQ(sendBounded(nullptr, kAsk, 0, 0), 0);
}

// The board's thread is stuck: the sender gets on after the bound, not never.
TEST(BoundedSendTest, AHungWindowIsGivenUpWithinTheBound) {
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // Written by the board thread before it sets made and read here after the wait on made, so the
  // event orders the two accesses.
  HWND window = nullptr;
  HANDLE made = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread board([&] {
    window = makeWindow();
    SetEvent(made);
    WaitForSingleObject(release, INFINITE);  // handles no message meanwhile
    DestroyWindow(window);
  });
  WaitForSingleObject(made, INFINITE);
  ASSERT_NE(window, nullptr);
  const DWORD start = GetTickCount();
  EXPECT_EQ(sendBounded(window, kAsk, 0, 0), 0);
  // The unsigned difference stays right when the tick count wraps; with 3000 ms of slack the send
  // may take just under 8000 ms.
  EXPECT_LT(GetTickCount() - start, kSendPatienceMs + 3000);
  SetEvent(release);
  board.join();
  CloseHandle(made);
  CloseHandle(release);
}

}  // namespace
}  // namespace host
