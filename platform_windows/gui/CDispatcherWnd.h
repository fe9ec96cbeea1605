// The process's handler dispatcher on the UI thread: a hidden message-only window that
// turns each wake into window message 1276 (WM_USER+252) carrying the handler, and the
// delayed list into window timer 21. The mode's UI windows (the board's main window,
// the reader's frame) own one and run it in their message loop.
#pragma once

#include <windows.h>

#include <atomic>

#include "platform/Handler.h"

namespace platform_windows {

class CDispatcherWnd : public quillora::Handler::HandlerDispatcher {
 public:
  static constexpr UINT kHandlerMessage = WM_USER + 252;  // lParam: the Handler to dispatch
  static constexpr UINT_PTR kTimerId = 21;

  CDispatcherWnd() = default;
  // Ends the dispatcher's turn, waiting for posts in progress on other threads, then
  // destroys the window. UI thread only.
  ~CDispatcherWnd() override;

  // Creates the window on the calling thread, which becomes the dispatcher's thread;
  // once created, this is the current dispatcher. FALSE when no window could be made.
  BOOL Create();
  // Destroying the window ends this dispatcher's turn (resetCurrent): the handlers
  // registered with it are detached. UI thread only.
  void DestroyWindow();
  HWND GetSafeHwnd() const { return hwnd_.load(); }

  // Any thread: posts kHandlerMessage. FALSE when the post fails (no window, or its
  // queue refuses the message).
  BOOL wake(quillora::Handler* handler) override;
  // The held timer is the window thread's alone. Called on another thread, these ask the
  // window to bring the timer in line with the delayed list instead: a direct call from
  // there could overtake, or be overtaken by, the window thread's own.
  void setTimer(int ms) override;
  void killTimer() override;

 protected:
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

  void OnCreate();
  void OnDestroy();
  void OnHandlerMessage(quillora::Handler* handler);
  // FALSE when the timer is not the dispatcher's.
  BOOL OnTimer(UINT_PTR id);
  void OnRefreshTimer();

 private:
  // Asks the window thread to call refreshTimer.
  static constexpr UINT kRefreshTimerMessage = WM_APP + 1;

  static LRESULT CALLBACK StaticWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  bool onWindowThread() const { return GetCurrentThreadId() == threadId_.load(); }

  std::atomic<HWND> hwnd_{nullptr};  // owned; read by wake on any thread
  std::atomic<DWORD> threadId_{0};   // the thread that created the window
  UINT_PTR timerId_ = 0;             // the timer held, 0 when none; window thread only
};

}  // namespace platform_windows
