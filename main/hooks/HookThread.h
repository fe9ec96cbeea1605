// The board's hook thread: it holds the low-level hooks (they need a thread that keeps
// pumping messages), re-installs the mouse hook after an hour without a mouse event, and
// carries out the hook codes other threads hand it.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>

#include "main/hooks/BoardHooks.h"
#include "main/hooks/MouseHookWatch.h"
#include "main/process/MessageThread.h"

namespace main {

class HookThread {
 public:
  using Clock = uint32_t (*)();

  // clock: the tick count (GetTickCount in the board). callback: the mouse hook's.
  HookThread(MouseHookCallback callback, Clock clock);
  ~HookThread();  // stops the thread
  HookThread(const HookThread&) = delete;
  HookThread& operator=(const HookThread&) = delete;

  // Returns once the thread runs with its window and its mouse hook; false (and no
  // thread) when it could not start or could not make either.
  bool start();
  // Tells the thread to end and waits for it; it then leaves the UI thread alone.
  void stop();
  // When the thread ends of itself (WM_QUIT from elsewhere) it posts WM_CLOSE to the
  // manager window and WM_QUIT to the UI thread, which ends the board.
  void setUiThread(DWORD uiThread) { uiThread_.store(uiThread); }
  void setManagerWindow(HWND manager) { manager_.store(manager); }

  DWORD id() const { return thread_.id(); }
  HANDLE handle() const { return thread_.handle(); }
  hooks::MouseHookWatch& watch() { return watch_; }
  uint32_t now() const { return clock_(); }

  // One timer tick at time now: re-installs the mouse hook when it is due.
  void onTick(uint32_t now);

 private:
  static void body(void* self, MessageThread& thread);
  static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void run(MessageThread& thread);

  MouseHookCallback callback_;
  Clock clock_;
  hooks::MouseHookWatch watch_;
  std::atomic<bool> stopping_{false};
  std::atomic<DWORD> uiThread_{0};
  std::atomic<HWND> manager_{nullptr};
  MessageThread thread_;  // last: joined before the rest goes
};

}  // namespace main
