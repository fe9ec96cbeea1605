/*
 * Wraps an unnamed Win32 event; the FALSE for manual reset makes each successful wait consume the
 * signal, so one set releases one waiter.
 */
#include "os/AutoResetEvent.h"

#include <windows.h>

namespace quillora::os {

AutoResetEvent::AutoResetEvent(bool signalled)
    : handle_(CreateEventW(nullptr, FALSE, signalled ? TRUE : FALSE, nullptr)) {}

AutoResetEvent::~AutoResetEvent() {
  if (handle_) CloseHandle(handle_);
}

void AutoResetEvent::set() { SetEvent(handle_); }

bool AutoResetEvent::wait(uint32_t timeoutMs) {
  return WaitForSingleObject(handle_, timeoutMs) == WAIT_OBJECT_0;
}

}  // namespace quillora::os
