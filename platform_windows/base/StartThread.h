// Starts a worker thread on a plain procedure and returns only once the new thread has
// taken its procedure and argument, so the caller may let go of whatever it used to
// hand them over. Used by the network receive threads and the remote-control server.
#pragma once

#include <windows.h>

#include "platform_windows/base/ScopedHandle.h"

namespace platform_windows {

// What the starter hands the new thread; it lives on the starter's stack until the
// thread has copied it and signalled `started`.
struct ThreadStartBlock {
  HANDLE started;  // not owned: the starter's unnamed auto-reset event
  int (*proc)(void* argument);
  void* argument;
};

using CreateThreadFunction = HANDLE(WINAPI*)(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE, LPVOID, DWORD,
                                             LPDWORD);

// The new thread, or an empty handle when none could be started (nothing is left
// behind then). The caller owns the thread handle: it waits on it when it stops its
// worker. The argument passes untouched; the caller keeps what it points at alive until
// the thread has ended. The thread always ends with exit code 0, whatever proc returns;
// an exception leaving proc is traced and stopped there.
ScopedHandle startThread(int (*proc)(void* argument), void* argument);
// The same with the thread made by createThread (CreateThread itself in startThread).
ScopedHandle startThreadWith(CreateThreadFunction createThread, int (*proc)(void* argument), void* argument);

}  // namespace platform_windows
