// The board's advice thread: it owns the advice window, which the host hands every
// process's notices to, tells the host about the remote-control server and asks for the
// start splash (and the notice of an old version).
#pragma once

#include <windows.h>

#include "classlib/CProfile.h"
#include "main/process/MessageThread.h"

namespace main {

// Makes the advice window on the calling thread; null when it cannot.
using AdviceWindowMaker = HWND (*)();

// A bare hidden window standing in for the advice window.
HWND makeBareAdviceWindow();

class AdviceThread {
 public:
  AdviceThread(AdviceWindowMaker maker, CProfile& profile) : maker_(maker), profile_(profile) {}
  ~AdviceThread();  // stops the thread
  AdviceThread(const AdviceThread&) = delete;
  AdviceThread& operator=(const AdviceThread&) = delete;

  // Returns once the thread has its message queue; false when it could not start.
  bool start();
  // Posts WM_QUIT and waits for the thread.
  void stop() { thread_.stop(); }
  DWORD id() const { return thread_.id(); }

 private:
  static void body(void* self, MessageThread& thread);
  void run(MessageThread& thread);

  AdviceWindowMaker maker_;
  CProfile& profile_;  // not owned
  MessageThread thread_;
};

// The advice window of the running board; null while none runs.
HWND boardAdviceWindow();

// Host versions whose build number (the low 16 bits) is at most this get the notice
// that the version will soon be unsupported.
constexpr uint32_t kLastSupportedBuild = 4140;

}  // namespace main
