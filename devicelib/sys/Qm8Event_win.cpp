#include <windows.h>

#include "devicelib/sys/Qm8Event.h"

namespace qm8_hid_library {

Qm8Event::Qm8Event() : impl_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
Qm8Event::~Qm8Event() {
  if (impl_) CloseHandle(impl_);
}

void Qm8Event::Set() { SetEvent(impl_); }

bool Qm8Event::Wait(uint32_t ms, bool messages) {
  // A sent message is handled only when the thread asks for messages: waking for it lets
  // the owner's wait callback pump it, so a synchronous answer sent to the thread's window
  // is not held up for the whole slice.
  DWORD r = messages ? MsgWaitForMultipleObjects(1, &impl_, FALSE, ms, QS_SENDMESSAGE | QS_POSTMESSAGE)
                     : WaitForSingleObject(impl_, ms);
  return r == WAIT_OBJECT_0;
}

}  // namespace qm8_hid_library
