// A thread that runs windows: its message loop (Run / PumpMessage until WM_QUIT), the
// look each message gets before it is dispatched (PreTranslateMessage down the window
// chain), and idle processing, which updates the command states of the main window and
// its descendants (WM_IDLEUPDATECMDUI). The object belongs to the thread that made it:
// AfxGetThread() returns it there until it is destroyed.
#pragma once

#include <windows.h>

#include "classlib/wnd/CCmdTarget.h"

class CWnd;

class CWinThread : public CCmdTarget {
  DECLARE_DYNAMIC(CWinThread)

 public:
  CWinThread();
  ~CWinThread() override;
  CWinThread(const CWinThread&) = delete;
  CWinThread& operator=(const CWinThread&) = delete;

  virtual BOOL InitInstance();
  // The thread's result: the exit code of the WM_QUIT that ended Run.
  virtual int ExitInstance();
  // Pumps messages, with idle processing whenever the queue empties, until WM_QUIT;
  // returns ExitInstance().
  virtual int Run();
  // Takes one message (waiting for it), offers it to PreTranslateMessage and dispatches
  // it; FALSE at WM_QUIT (kept in m_msgCur). Exceptions from PreTranslateMessage are
  // traced, never passed on.
  virtual BOOL PumpMessage();
  // The message walks from its window up the parent chain to the main window (each
  // object's PreTranslateMessage); a window outside the main window's tree is offered
  // to the main window last. TRUE when taken.
  virtual BOOL PreTranslateMessage(MSG* msg);
  // count 0 (the first call after messages): WM_IDLEUPDATECMDUI (wParam TRUE) to the
  // visible main window and its descendants that have objects. TRUE asks for another call.
  virtual BOOL OnIdle(LONG count);
  // Whether the message restarts idle processing (not WM_PAINT, the caret blink timer,
  // or a mouse move to where the mouse already was).
  virtual BOOL IsIdleMessage(const MSG* msg);

  // m_pMainWnd, not owned.
  CWnd* GetMainWnd() const { return m_pMainWnd; }

  CWnd* m_pMainWnd = nullptr;  // not owned: the thread's main window, or null
  DWORD m_nThreadID;           // the thread the object belongs to
  MSG m_msgCur;                // the message PumpMessage took last

 private:
  CWinThread* previous_;  // not owned: the thread object this one stands in front of
  POINT lastMouse_ = {-1, -1};
  UINT lastMouseMessage_ = 0;
};

// The calling thread's object, or null.
CWinThread* AfxGetThread();
// PumpMessage of the calling thread's object (a plain loop step when there is none);
// FALSE at WM_QUIT.
BOOL AfxPumpMessage();
// The main window of the calling thread's object, or null.
CWnd* AfxGetMainWnd();
