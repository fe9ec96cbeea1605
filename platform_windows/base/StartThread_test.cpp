#include "platform_windows/base/StartThread.h"

#include <gtest/gtest.h>

#include <atomic>

namespace platform_windows {
namespace {

constexpr DWORD kLimitMs = 5000;

// Not zero, so that the exit code shows whether the result was passed on.
int returnsAtOnce(void*) { return 42; }

// Shared by a test and its thread, hence the atomics. The event is manual reset: once open, the
// gate stays open.
struct Gate {
  ScopedHandle open{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  std::atomic<DWORD> thread{0};
  std::atomic<void*> argument{nullptr};
};

// The wait is bounded, so the thread ends even if the gate is never opened.
int waitsAtTheGate(void* argument) {
  auto* gate = static_cast<Gate*>(argument);
  gate->thread = GetCurrentThreadId();
  gate->argument = argument;
  WaitForSingleObject(gate->open.get(), kLimitMs);
  return 1;
}

// CreateThread that remembers the start-up event it was handed.
HANDLE startedEvent = nullptr;
HANDLE WINAPI recordingCreateThread(LPSECURITY_ATTRIBUTES security, SIZE_T stack, LPTHREAD_START_ROUTINE start,
                                    LPVOID parameter, DWORD flags, LPDWORD id) {
  // Read before the thread exists; afterwards the block may be gone at any moment.
  startedEvent = static_cast<ThreadStartBlock*>(parameter)->started;
  return CreateThread(security, stack, start, parameter, flags, id);
}
HANDLE WINAPI failingCreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE, LPVOID parameter, DWORD,
                                  LPDWORD) {
  startedEvent = static_cast<ThreadStartBlock*>(parameter)->started;
  SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return nullptr;
}

bool isOpenHandle(HANDLE handle) {
  DWORD flags = 0;
  return GetHandleInformation(handle, &flags) != FALSE;
}

TEST(StartThread, ProcedureThatReturnsAtOnceStillGivesAThreadThatEndsWithZero) {
  startedEvent = nullptr;
  const ScopedHandle thread = startThreadWith(&recordingCreateThread, &returnsAtOnce, nullptr);
  ASSERT_TRUE(thread);
  EXPECT_FALSE(isOpenHandle(startedEvent)) << "the start-up event is left open";
  ASSERT_EQ(WaitForSingleObject(thread.get(), kLimitMs), WAIT_OBJECT_0);
  // Starts at 1, so the 0 expected below must come from the thread.
  DWORD exitCode = 1;
  ASSERT_TRUE(GetExitCodeThread(thread.get(), &exitCode));
  EXPECT_EQ(exitCode, 0u) << "the procedure's 42 is not the thread's exit code";
}

TEST(StartThread, ReturnsOnceTheThreadRunsWithItsArgument) {
  Gate gate;
  ScopedHandle thread = startThread(&waitsAtTheGate, &gate);
  ASSERT_TRUE(thread);
  // The procedure is still held at the gate: the starter did not wait for it to end.
  EXPECT_EQ(WaitForSingleObject(thread.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
  SetEvent(gate.open.get());
  ASSERT_EQ(WaitForSingleObject(thread.get(), kLimitMs), WAIT_OBJECT_0);
  // Read after the thread has ended, when both of its stores are certain to have been made.
  EXPECT_EQ(gate.argument.load(), &gate);
  EXPECT_NE(gate.thread.load(), GetCurrentThreadId());
}

TEST(StartThread, FailedCreationGivesNoThreadAndClosesTheEvent) {
  startedEvent = nullptr;
  const ScopedHandle thread = startThreadWith(&failingCreateThread, &returnsAtOnce, nullptr);
  EXPECT_FALSE(thread);
  // Shows that creation was really tried; a null handle would pass the next check for nothing.
  ASSERT_NE(startedEvent, nullptr);
  EXPECT_FALSE(isOpenHandle(startedEvent));
}

}  // namespace
}  // namespace platform_windows
