#include "platform_windows/gui/CDispatcherWnd.h"

#include <exception>

#include "platform/Log.h"

namespace platform_windows {
namespace {

const wchar_t kClassName[] = L"Quillora 3.0 : Dispatcher";

// The module that holds this code: the program, or the library when it is built as one.
HINSTANCE ownModule() {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&ownModule), &module);
  return module;
}

}  // namespace

CDispatcherWnd::~CDispatcherWnd() {
  // Posts on other threads use the window through wake: they finish, and no new one
  // starts, before the window goes.
  resetCurrent();
  DestroyWindow();
}

BOOL CDispatcherWnd::Create() {
  if (hwnd_.load()) return FALSE;
  const HINSTANCE module = ownModule();
  WNDCLASSEXW windowClass = {sizeof windowClass};
  windowClass.lpfnWndProc = StaticWindowProc;
  windowClass.hInstance = module;
  windowClass.lpszClassName = kClassName;
  if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    quillora::logError(QX_HERE, "QX", "CDispatcherWnd: RegisterClassExW failed (%lu)", GetLastError());
    return FALSE;
  }
  threadId_.store(GetCurrentThreadId());
  if (!CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, module, this)) {
    quillora::logError(QX_HERE, "QX", "CDispatcherWnd: CreateWindowExW failed (%lu)", GetLastError());
    return FALSE;
  }
  return TRUE;
}

void CDispatcherWnd::DestroyWindow() {
  if (HWND hwnd = hwnd_.load()) {
    // A window whose thread has ended is gone already, and one of another thread cannot
    // be destroyed from here: either way it must never reach this object again.
    if (!::DestroyWindow(hwnd)) {
      if (IsWindow(hwnd)) SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      resetCurrent();
      hwnd_.store(nullptr);
    }
  }
}

BOOL CDispatcherWnd::wake(quillora::Handler* handler) {
  HWND hwnd = hwnd_.load();
  // Without a window PostMessageW would post to the calling thread instead.
  if (!hwnd) return FALSE;
  return PostMessageW(hwnd, kHandlerMessage, 0, reinterpret_cast<LPARAM>(handler)) ? TRUE : FALSE;
}

void CDispatcherWnd::setTimer(int ms) {
  HWND hwnd = hwnd_.load();
  if (!hwnd) return;
  if (!onWindowThread()) {
    PostMessageW(hwnd, kRefreshTimerMessage, 0, 0);
    return;
  }
  if (timerId_) ::KillTimer(hwnd, timerId_);
  timerId_ = ::SetTimer(hwnd, kTimerId, static_cast<UINT>(ms), nullptr);
}

void CDispatcherWnd::killTimer() {
  HWND hwnd = hwnd_.load();
  if (!hwnd) return;
  if (!onWindowThread()) {
    PostMessageW(hwnd, kRefreshTimerMessage, 0, 0);
    return;
  }
  if (timerId_) ::KillTimer(hwnd, timerId_);
  timerId_ = 0;
}

LRESULT CALLBACK CDispatcherWnd::StaticWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CDispatcherWnd* self;
  if (message == WM_NCCREATE) {
    self = static_cast<CDispatcherWnd*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->hwnd_.store(hwnd);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  } else {
    self = reinterpret_cast<CDispatcherWnd*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  }
  if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
  LRESULT result = 0;
  // Nothing thrown by a handler may cross into the system's message dispatch.
  try {
    result = self->WindowProc(message, wParam, lParam);
  } catch (const std::exception& error) {
    quillora::logError(QX_HERE, "QX", "CDispatcherWnd: message %u: %s", message, error.what());
  } catch (...) {
    quillora::logError(QX_HERE, "QX", "CDispatcherWnd: message %u: unknown exception", message);
  }
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    self->hwnd_.store(nullptr);
  }
  return result;
}

LRESULT CDispatcherWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  HWND hwnd = hwnd_.load();
  switch (message) {
    case WM_CREATE:
      OnCreate();
      return 0;
    case WM_DESTROY:
      OnDestroy();
      return 0;
    case kHandlerMessage:
      OnHandlerMessage(reinterpret_cast<quillora::Handler*>(lParam));
      return 0;
    case kRefreshTimerMessage:
      OnRefreshTimer();
      return 0;
    case WM_TIMER:
      if (OnTimer(wParam)) return 0;
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

void CDispatcherWnd::OnCreate() { setCurrent(this); }

void CDispatcherWnd::OnDestroy() {
  resetCurrent();
  killTimer();
}

void CDispatcherWnd::OnHandlerMessage(quillora::Handler* handler) { dispatch(handler); }

BOOL CDispatcherWnd::OnTimer(UINT_PTR id) {
  if (!timerId_ || id != timerId_) return FALSE;
  onTimer();
  return TRUE;
}

void CDispatcherWnd::OnRefreshTimer() { refreshTimer(); }

}  // namespace platform_windows
