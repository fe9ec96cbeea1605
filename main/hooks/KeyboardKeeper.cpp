#include "main/hooks/KeyboardKeeper.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/Log.h"

namespace main {

namespace {

const wchar_t kWindowClass[] = L"Quillora 3.0 : Keyboard";

}  // namespace

KeyboardKeeper::KeyboardKeeper()
    : return_([](uintptr_t window) { return IsWindow(reinterpret_cast<HWND>(window)) != FALSE; }) {}

KeyboardKeeper::~KeyboardKeeper() { destroy(); }

BOOL KeyboardKeeper::create(HINSTANCE module) {
  if (window_) return TRUE;
  module_ = module;
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = windowProc;
  windowClass.hInstance = module;
  windowClass.lpszClassName = kWindowClass;
  RegisterClassW(&windowClass);
  // Shown on the screen, where Wine gives a window the X server's keyboard (off every
  // screen it does not), as one clear pixel in the primary screen's corner, under every
  // window; a tool window, so that no task list shows it.
  window_ = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_LAYERED, kWindowClass, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                            module, this);
  if (!window_) {
    quillora::logError(QX_HERE, "Hooking", "no window to keep the keyboard: %lu", GetLastError());
    return FALSE;
  }
  SetLayeredWindowAttributes(window_, 0, 0, LWA_ALPHA);
  ShowWindow(window_, SW_SHOWNOACTIVATE);
  SetWindowPos(window_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
  SetTimer(window_, kLookTimer, kLookPeriodMs, nullptr);
  return TRUE;
}

void KeyboardKeeper::destroy() {
  if (!window_) return;
  const HWND window = window_;
  window_ = nullptr;
  DestroyWindow(window);
  UnregisterClassW(kWindowClass, module_);
}

LRESULT CALLBACK KeyboardKeeper::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    SetWindowLongPtrW(window, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
  }
  auto* self = reinterpret_cast<KeyboardKeeper*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (message == WM_TIMER && wParam == kLookTimer && self) {
    self->look();
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

namespace {

BOOL CALLBACK collectShown(HWND window, LPARAM param) {
  if (IsWindowVisible(window)) reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
  return TRUE;
}

// The shown top-level windows, top first.
std::vector<HWND> shownWindows() {
  std::vector<HWND> windows;
  EnumWindows(collectShown, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

}  // namespace

void KeyboardKeeper::look() {
  HWND front = GetForegroundWindow();
  if (front == window_) {
    handOver();
    return;
  }
  // The desktop in front: the keyboard is on no window of a program.
  if (front == GetDesktopWindow()) front = nullptr;
  if (!return_.look(reinterpret_cast<uintptr_t>(front))) return;
  quillora::logInfo(QX_HERE, "Hooking", "the keyboard taken back");
  known_ = shownWindows();
  SetForegroundWindow(window_);
  SetFocus(window_);
}

void KeyboardKeeper::handOver() {
  // While this window holds the keyboard, a window that comes up would not get it from
  // Wine (only one shown while no window is in front does): the first that came up since
  // and can take it is given it.
  for (HWND window : shownWindows()) {
    if (window == window_ || std::find(known_.begin(), known_.end(), window) != known_.end()) continue;
    if (!IsWindowEnabled(window) || (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_NOACTIVATE)) continue;
    known_.clear();
    SetForegroundWindow(window);
    return;
  }
}

}  // namespace main
