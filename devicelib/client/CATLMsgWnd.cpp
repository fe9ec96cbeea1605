/*
 * Creates the message window and routes its messages to the notify. The object's pointer goes in
 * through CreateWindowExW, is stored in the window's user data at WM_NCCREATE, and is read back by
 * the procedure for every message after that. Destroy cuts this link before destroying the window,
 * and must run on the thread that called Create, since Windows lets no other thread destroy it.
 */
#include "devicelib/client/CATLMsgWnd.h"

#include "devicelib/client/DebugTrace.h"

namespace qm8_hid_library {

namespace {

// The module this code is linked into: the device library's own DLL, or a test exe.
HINSTANCE OwnModule() {
  HMODULE module = nullptr;
  // Looks the module up by an address inside it. The reference count is left alone, so no
  // FreeLibrary is owed.
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&OwnModule), &module);
  return module;
}

}  // namespace

bool CATLMsgWnd::RegisterOnce(HINSTANCE instance) {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof(existing);
  if (GetClassInfoExW(instance, kClassName, &existing)) return true;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = &CATLMsgWnd::WindowProc;
  wc.hInstance = instance;
  wc.lpszClassName = kClassName;
  // Two threads may register at once: the loser finds the class there.
  return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

bool CATLMsgWnd::Create() {
  if (IsWindow()) return true;
  HINSTANCE instance = OwnModule();
  if (!RegisterOnce(instance)) {
    DebugTrace(L"MsgWnd Create Error: %d\r\n", static_cast<int>(GetLastError()));
    return false;
  }
  hwnd_ = CreateWindowExW(WS_EX_TOPMOST, kClassName, nullptr, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance, this);
  if (!hwnd_) {
    DebugTrace(L"MsgWnd Create Error: %d\r\n", static_cast<int>(GetLastError()));
    return false;
  }
  return true;
}

void CATLMsgWnd::Destroy() {
  if (hwnd_ && ::IsWindow(hwnd_)) {
    // Cleared first, so messages sent during DestroyWindow find no object.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
  hwnd_ = nullptr;
}

LRESULT CALLBACK CATLMsgWnd::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  // Null until WM_NCCREATE has stored the pointer, and again once Destroy has cleared it.
  auto* self = reinterpret_cast<CATLMsgWnd*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  IMsgNotify* notify = self ? self->notify_ : nullptr;
  switch (message) {
    case WM_PAINT:
      // Without validating, the update region would stay and Windows would keep producing
      // WM_PAINT.
      ValidateRect(hwnd, nullptr);
      return 0;
    case WM_CREATE:
    case WM_DESTROY:
      return 0;
    case WM_TIMER:
    case kStateMessage:
    case kPacketMessage:
    case kDisconnectMessage:
      break;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  if (!notify) {
    DebugTrace(L"Invalid Msg Wnd: %X\r\n", static_cast<unsigned>(reinterpret_cast<uintptr_t>(hwnd)));
    return 0;
  }
  // A handler may close the device and destroy this window, so nothing of self or the window is
  // used after the call.
  if (message == WM_TIMER)
    notify->OnTimerMessage(wParam, lParam);
  else if (message == kStateMessage)
    notify->OnStateMessage(wParam, lParam);
  else if (message == kPacketMessage)
    notify->OnPacketMessage(wParam, lParam);
  else
    notify->OnDisconnectMessage(wParam, lParam);
  return 0;
}

}  // namespace qm8_hid_library
