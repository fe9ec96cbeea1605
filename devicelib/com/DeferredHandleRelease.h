#pragma once
// A device handle whose control goes away inside one of the handle's own notifications
// cannot be deleted there: the handle's code is still on the stack. It is closed at once
// and deleted from the thread's message loop a moment later.
namespace qm8_hid_library {

class CQm80Handle;

// Counts the notifications in progress on this thread; while one runs, a handle is
// released through the loop.
class NotificationScope {
 public:
  NotificationScope();
  ~NotificationScope();
  NotificationScope(const NotificationScope&) = delete;
  NotificationScope& operator=(const NotificationScope&) = delete;
  static bool Active();
};

// Deletes the handle now, or (inside a notification) detaches and closes it now and
// deletes it from the message loop.
void ReleaseDeviceHandle(CQm80Handle* handle);

}  // namespace qm8_hid_library
