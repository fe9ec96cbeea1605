/*
 * Runs a thread's message loop and records in a thread-local pointer which thread object is
 * current. Run makes idle calls while the queue is empty, then pumps until it empties again, and
 * PumpMessage leaves each message in m_msgCur, where the idle test and the exit code read it. A
 * message reaches its window procedure only when no PreTranslateMessage took it. Exceptions from
 * idle work and from that look are traced here, so they do not end the loop.
 */
#include "classlib/wnd/CWinThread.h"

#include <exception>

#include "classlib/wnd/AfxTrace.h"
#include "classlib/wnd/CWnd.h"

namespace {

thread_local CWinThread* currentThread = nullptr;

// The caret blink and similar system timers.
constexpr UINT kSystemTimer = 0x0118;

void traceLoopException(const char* what) {
  // The conversion may fill at most 199 of the 200 zeroed characters, so the text stays terminated
  // even when the message is too long.
  wchar_t text[200] = L"";
  MultiByteToWideChar(CP_UTF8, 0, what, -1, text, 199);
  AfxTraceError(AFX_HERE, L"message loop: PreTranslateMessage threw (%ls)", text);
}

}  // namespace

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

CWinThread::CWinThread() : m_nThreadID(GetCurrentThreadId()), m_msgCur(), previous_(currentThread) {
  currentThread = this;
}

CWinThread::~CWinThread() {
  // Only the current object hands the slot back. One that has a newer object in front of it leaves
  // that newer one in place.
  if (currentThread == this) currentThread = previous_;
}

BOOL CWinThread::InitInstance() { return TRUE; }

int CWinThread::ExitInstance() { return static_cast<int>(m_msgCur.wParam); }

int CWinThread::Run() {
  BOOL idle = TRUE;
  LONG idleCount = 0;
  MSG peek;
  for (;;) {
    while (idle && !PeekMessageW(&peek, nullptr, 0, 0, PM_NOREMOVE)) {
      BOOL more = FALSE;
      try {
        more = OnIdle(idleCount++);
      } catch (const std::exception& error) {
        traceLoopException(error.what());
      } catch (...) {
        traceLoopException("unknown");
      }
      // An exception leaves more FALSE, so a failing OnIdle ends this idle round instead of being
      // called again at once.
      if (!more) idle = FALSE;
    }
    // With idle FALSE and the queue empty, PumpMessage blocks in GetMessageW, so a resting thread
    // uses no processor time.
    do {
      if (!PumpMessage()) return ExitInstance();
      if (IsIdleMessage(&m_msgCur)) {
        idle = TRUE;
        idleCount = 0;
      }
    } while (PeekMessageW(&peek, nullptr, 0, 0, PM_NOREMOVE));
  }
}

BOOL CWinThread::PumpMessage() {
  const BOOL got = GetMessageW(&m_msgCur, nullptr, 0, 0);
  if (got == 0) return FALSE;
  if (got == -1) {
    AfxTraceLastError(AFX_HERE, GetLastError(), L"GetMessageW");
    return TRUE;
  }
  BOOL taken = FALSE;
  try {
    taken = PreTranslateMessage(&m_msgCur);
  } catch (const std::exception& error) {
    traceLoopException(error.what());
  } catch (...) {
    traceLoopException("unknown");
  }
  if (!taken) {
    TranslateMessage(&m_msgCur);
    DispatchMessageW(&m_msgCur);
  }
  return TRUE;
}

BOOL CWinThread::PreTranslateMessage(MSG* msg) {
  if (!msg->hwnd) return FALSE;
  CWnd* main = GetMainWnd();
  const HWND mainHwnd = main ? main->GetSafeHwnd() : nullptr;
  if (CWnd::WalkPreTranslateTree(mainHwnd, msg)) return TRUE;
  // A message of another top-level window (a modeless dialog, a popup) still passes the
  // main window, for its accelerators.
  if (mainHwnd && GetAncestor(msg->hwnd, GA_ROOT) != mainHwnd) return main->PreTranslateMessage(msg);
  return FALSE;
}

BOOL CWinThread::OnIdle(LONG count) {
  if (count != 0) return FALSE;
  CWnd* main = GetMainWnd();
  if (main && main->GetSafeHwnd() && main->IsWindowVisible()) {
    main->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
    main->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
  }
  return FALSE;
}

BOOL CWinThread::IsIdleMessage(const MSG* msg) {
  if (msg->message == WM_MOUSEMOVE || msg->message == WM_NCMOUSEMOVE) {
    const POINT at = msg->pt;
    // The system can send a mouse move although the mouse stands still. A second WM_MOUSEMOVE at
    // (40, 12) returns FALSE here, while one at (41, 12) restarts idle processing.
    if (msg->message == lastMouseMessage_ && at.x == lastMouse_.x && at.y == lastMouse_.y) return FALSE;
    lastMouse_ = at;
    lastMouseMessage_ = msg->message;
    return TRUE;
  }
  return msg->message != WM_PAINT && msg->message != kSystemTimer;
}

CWinThread* AfxGetThread() { return currentThread; }

BOOL AfxPumpMessage() {
  if (CWinThread* thread = AfxGetThread()) return thread->PumpMessage();
  MSG msg;
  if (GetMessageW(&msg, nullptr, 0, 0) <= 0) return FALSE;
  BOOL taken = FALSE;
  try {
    taken = CWnd::WalkPreTranslateTree(nullptr, &msg);
  } catch (const std::exception& error) {
    traceLoopException(error.what());
  } catch (...) {
    traceLoopException("unknown");
  }
  if (!taken) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return TRUE;
}

CWnd* AfxGetMainWnd() {
  CWinThread* thread = AfxGetThread();
  return thread ? thread->m_pMainWnd : nullptr;
}
