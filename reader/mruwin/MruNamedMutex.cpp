/*
 * Takes and releases a named Windows mutex with a limited wait; release belongs after an acquire
 * that returned true, on the same thread.
 */
#include "reader/mruwin/MruNamedMutex.h"

namespace reader::mruwin {

MruNamedMutex::MruNamedMutex(const wchar_t* name, uint32_t waitMs)
    : mutex_(CreateMutexW(nullptr, FALSE, name)), waitMs_(waitMs) {}

bool MruNamedMutex::acquire() {
  if (!mutex_) return false;
  const DWORD result = WaitForSingleObject(mutex_.get(), waitMs_);
  // An abandoned wait grants ownership too, so it also needs a release.
  return result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
}

void MruNamedMutex::release() { ReleaseMutex(mutex_.get()); }

}  // namespace reader::mruwin
