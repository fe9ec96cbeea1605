/*
 * Runs ThreadBody on a Win32 thread and keeps its handle and id until a Stop from another thread
 * has waited for the body to return and Collect has closed the handle.
 */
#include "devicelib/sys/CQm8Thread.h"

#include <process.h>
#include <windows.h>

namespace qm8_hid_library {

namespace {
int WinPriority(CQm8Thread::Priority priority) {
  switch (priority) {
    case CQm8Thread::kIdle:
      return THREAD_PRIORITY_IDLE;
    case CQm8Thread::kTimeCritical:
      return THREAD_PRIORITY_TIME_CRITICAL;
    default:
      return THREAD_PRIORITY_NORMAL;
  }
}
}  // namespace

CQm8Thread::CQm8Thread() = default;

CQm8Thread::~CQm8Thread() { Stop(); }

unsigned __stdcall CQm8Thread::ThreadEntry(void* self) {
  static_cast<CQm8Thread*>(self)->ThreadBody();
  return 0;
}

bool CQm8Thread::OnOwnThread() const { return threadId_.load(std::memory_order_acquire) == GetCurrentThreadId(); }

bool CQm8Thread::Start(Priority priority) {
  Stop();
  // Cleared only after Stop, which raises the flag even when no thread runs; in the other order
  // the body would start with a stop already requested.
  stop_.store(false, std::memory_order_release);
  unsigned id = 0;
  // Suspended until the id is known, so the body's OnOwnThread holds from its first line.
  uintptr_t h = _beginthreadex(nullptr, 0, &CQm8Thread::ThreadEntry, this, CREATE_SUSPENDED, &id);
  if (h == 0) return false;
  threadId_.store(id, std::memory_order_release);
  SetThreadPriority(reinterpret_cast<HANDLE>(h), WinPriority(priority));
  handle_ = reinterpret_cast<void*>(h);
  started_ = true;
  ResumeThread(reinterpret_cast<HANDLE>(h));
  return true;
}

void CQm8Thread::Stop() {
  RequestStop();
  // A thread waiting for its own end would never wake, so here the handle stays open for a later
  // Stop.
  if (!started_ || OnOwnThread()) return;
  WaitForSingleObject(static_cast<HANDLE>(handle_), INFINITE);
  Collect();
}

void CQm8Thread::Collect() {
  CloseHandle(static_cast<HANDLE>(handle_));
  handle_ = nullptr;
  started_ = false;
  // Windows may give the id to a new thread once this one is gone, and OnOwnThread would then be
  // true on a stranger.
  threadId_.store(0, std::memory_order_release);
}

// The copy has its own lifetime, so it can still be waited on after Collect has closed handle_.
void* CQm8Thread::DuplicateThreadHandle() const {
  if (!started_) return nullptr;
  HANDLE copy = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), static_cast<HANDLE>(handle_), GetCurrentProcess(), &copy, 0, FALSE,
                       DUPLICATE_SAME_ACCESS))
    return nullptr;
  return copy;
}

}  // namespace qm8_hid_library
