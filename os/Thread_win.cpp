/*
 * Runs the body on a Win32 thread, with the handle as the only state: it is non-null from a
 * successful start() until join() closes it, so running() stays true after the body has ended.
 */
#include "os/Thread.h"

#include <process.h>
#include <windows.h>

namespace quillora::os {

Thread::Thread() : handle_(nullptr) {}

Thread::~Thread() { join(); }

unsigned __stdcall Thread::entry(void* self) {
  static_cast<Thread*>(self)->run();
  return 0;
}

bool Thread::start(std::function<void()> body) {
  if (handle_) return false;
  body_ = std::move(body);
  // _beginthreadex leaves the handle open when the thread ends, so join() can wait on it and close
  // it; it returns 0 on failure.
  const uintptr_t handle = _beginthreadex(nullptr, 0, &Thread::entry, this, 0, nullptr);
  handle_ = reinterpret_cast<void*>(handle);
  if (!handle_) body_ = nullptr;
  return handle_ != nullptr;
}

void Thread::join() {
  if (!handle_) return;
  WaitForSingleObject(handle_, INFINITE);
  CloseHandle(handle_);
  handle_ = nullptr;
}

bool Thread::running() const { return handle_ != nullptr; }

uint32_t Thread::currentId() { return GetCurrentThreadId(); }

uint32_t Thread::setCurrentRaised(bool raised) {
  if (SetThreadPriority(GetCurrentThread(), raised ? THREAD_PRIORITY_HIGHEST : THREAD_PRIORITY_NORMAL)) return 0;
  return GetLastError();
}

}  // namespace quillora::os
