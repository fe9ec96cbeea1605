#include "os/Mutex.h"

#include <windows.h>

namespace quillora::os {

Mutex::Mutex() : handle_(CreateMutexW(nullptr, FALSE, nullptr)) {}

Mutex::~Mutex() {
  if (handle_) CloseHandle(handle_);
}

void Mutex::lock() { WaitForSingleObject(handle_, INFINITE); }

bool Mutex::tryLock(uint32_t timeoutMs) {
  const DWORD result = WaitForSingleObject(handle_, timeoutMs);
  // An abandoned mutex is still ours now; its owner thread died holding it.
  return result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
}

void Mutex::unlock() { ReleaseMutex(handle_); }

}  // namespace quillora::os
