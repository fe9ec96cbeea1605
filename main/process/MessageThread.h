// A thread with a message queue that its owner starts and stops: start returns once the
// thread's body says it is ready (its queue exists, so the owner's WM_QUIT is never
// lost), stop posts WM_QUIT and waits for the thread.
#pragma once

#include <windows.h>

#include <atomic>

#include "platform_windows/base/ScopedHandle.h"

namespace main {

class MessageThread {
 public:
  // Runs on the new thread once its queue exists. It calls thread.ready() once it can
  // take messages (false when it could not set itself up, and then returns at once), and
  // returns when its loop ends.
  using Body = void (*)(void* owner, MessageThread& thread);

  MessageThread() = default;
  ~MessageThread() { stop(); }
  MessageThread(const MessageThread&) = delete;
  MessageThread& operator=(const MessageThread&) = delete;

  // False when the thread could not start or its body was not ready; such a thread has
  // ended when this returns.
  bool start(Body body, void* owner);
  // The body's word; the starter goes on after it.
  void ready(bool ok);
  // Posts WM_QUIT and waits for the thread; nothing when it does not run.
  void stop();

  DWORD id() const { return id_; }
  HANDLE handle() const { return handle_.get(); }

 private:
  static DWORD WINAPI entry(void* self);

  Body body_ = nullptr;
  void* owner_ = nullptr;
  HANDLE started_ = nullptr;  // the starter's event, while start waits
  std::atomic<bool> ok_{false};
  platform_windows::ScopedHandle handle_;
  DWORD id_ = 0;
};

}  // namespace main
