#include <windows.h>

#include "devicelib/sys/Qm8Event.h"

namespace qm8_hid_library {

Qm8Event::Qm8Event() : impl_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
Qm8Event::~Qm8Event() {
  if (impl_) CloseHandle(impl_);
}

void Qm8Event::Set() { SetEvent(impl_); }

bool Qm8Event::Wait(uint32_t ms, bool messages) {
  // A message wakes the waiter so that the owner's wait callback can pump it and a
  // synchronous answer sent to the thread's window is not held up for the whole slice.
  // A message nobody takes out keeps waking it (Wine does not clear its "new" state), so
  // after one such wake the next slice waits on the event alone.
  thread_local bool wokenByMessage = false;
  if (messages && !wokenByMessage) {
    const DWORD r = MsgWaitForMultipleObjects(1, &impl_, FALSE, ms, QS_SENDMESSAGE | QS_POSTMESSAGE);
    wokenByMessage = r == WAIT_OBJECT_0 + 1;
    return r == WAIT_OBJECT_0;
  }
  wokenByMessage = false;
  return WaitForSingleObject(impl_, ms) == WAIT_OBJECT_0;
}

}  // namespace qm8_hid_library
