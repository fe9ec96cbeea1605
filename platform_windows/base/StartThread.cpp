/*
 * Hands a new thread its procedure through a block on the starter's stack and waits until the
 * thread has copied it. The thread then runs the procedure, stops any exception it lets out and
 * ends with 0.
 */
#include "platform_windows/base/StartThread.h"

#include <exception>

#include "platform/Log.h"

namespace platform_windows {

namespace {

DWORD WINAPI trampoline(LPVOID parameter) {
  const auto* block = static_cast<const ThreadStartBlock*>(parameter);
  // Both fields are copied before the signal, the last use of the block.
  int (*const proc)(void*) = block->proc;
  void* const argument = block->argument;
  // From here on the block may vanish with the starter's stack.
  SetEvent(block->started);
  try {
    proc(argument);
  } catch (const std::exception& error) {
    quillora::logError(QX_HERE, "QX", "startThread: the thread's procedure threw (%s)", error.what());
  } catch (...) {
    quillora::logError(QX_HERE, "QX", "startThread: the thread's procedure threw");
  }
  return 0;
}

}  // namespace

ScopedHandle startThread(int (*proc)(void* argument), void* argument) {
  return startThreadWith(&CreateThread, proc, argument);
}

ScopedHandle startThreadWith(CreateThreadFunction createThread, int (*proc)(void* argument), void* argument) {
  ScopedHandle started(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  if (!started) return ScopedHandle();
  ThreadStartBlock block = {started.get(), proc, argument};
  ScopedHandle thread(createThread(nullptr, 0, &trampoline, &block, 0, nullptr));
  // Must return before the wait: without a thread nobody would ever set the event.
  if (!thread) return ScopedHandle();
  // Unbounded, because returning earlier would take the block and the event away from a thread
  // still reading them.
  WaitForSingleObject(started.get(), INFINITE);
  return thread;
}

}  // namespace platform_windows
