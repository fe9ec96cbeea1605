/*
 * Runs the mouse hook on a thread of its own, with a message loop and a one-second timer that
 * reinstalls the hook when the watch says it is due. start() returns once the thread has its queue
 * and has tried to make its window and hook; stop() ends the loop with WM_QUIT and waits for the
 * clean-up. A loop that ends without stop() also closes the manager window and ends the UI
 * thread's loop.
 */
#include "main/HookThread.h"

#include "main/BoardThreads.h"
#include "main/CodeModule.h"
#include "platform/Log.h"

namespace main {

namespace {

constexpr UINT_PTR kTimerId = 100;
constexpr UINT kTimerMs = 1000;
const wchar_t kWindowClass[] = L"Quillora 3.0 : Hooks";

}  // namespace

BoardThreads& boardThreads() {
  static BoardThreads threads;
  return threads;
}

HookThread::HookThread(MouseHookCallback callback, Clock clock) : callback_(callback), clock_(clock) {}

HookThread::~HookThread() { stop(); }

bool HookThread::start() {
  platform_windows::ScopedHandle started(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  if (!started) return false;
  // The block lives in this stack frame, so the thread copies it first and this function waits for
  // the event before it returns.
  Start block{this, started.get()};
  handle_.reset(CreateThread(nullptr, 0, entry, &block, 0, &id_));
  if (!handle_) return false;
  WaitForSingleObject(started.get(), INFINITE);
  return true;
}

void HookThread::stop() {
  if (!handle_) return;
  // Set before the quit message: run() reads it after its loop to tell a requested stop from an
  // end that must take the board down too.
  stopping_.store(true);
  PostThreadMessageW(id_, WM_QUIT, 0, 0);
  WaitForSingleObject(handle_.get(), INFINITE);
  handle_.reset();
}

void HookThread::onTick(uint32_t now) {
  if (!watch_.due(now)) return;
  quillora::logError(QX_HERE, "Hooking", "Reinstall MouseHook");
  hookControl(kHookMouseRemove);
  hookControl(kHookMouseInstall, reinterpret_cast<INT_PTR>(callback_));
  // Counts the reinstall as an event, as run() does for the first install.
  watch_.noteEvent(now);
}

LRESULT CALLBACK HookThread::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kRunHookControl) return hookControl(static_cast<int32_t>(wParam), lParam);
  return DefWindowProcW(window, message, wParam, lParam);
}

DWORD WINAPI HookThread::entry(void* argument) {
  const Start block = *static_cast<Start*>(argument);
  block.self->run(block.started);
  return 0;
}

void HookThread::run(HANDLE started) {
  // The queue and the window exist before the starter goes on: its WM_QUIT and its hook
  // codes must find them.
  MSG message;
  PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = windowProc;
  windowClass.hInstance = codeModule();
  windowClass.lpszClassName = kWindowClass;
  RegisterClassW(&windowClass);
  const HWND window =
      CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, windowClass.hInstance, nullptr);
  boardThreads().hook.store(GetCurrentThreadId());
  quillora::logInfo(QX_HERE, "Hooking", "start thread");
  hookControl(kHookMouseInstall, reinterpret_cast<INT_PTR>(callback_));
  watch_.noteEvent(clock_());
  setHookThread(GetCurrentThreadId(), window);
  // Without a window SetTimer ignores the given id and makes its own, so KillTimer needs the
  // returned one, and the ticks arrive with a null hwnd, which the loop tests for.
  const UINT_PTR timer = SetTimer(nullptr, kTimerId, kTimerMs, nullptr);
  SetEvent(started);

  // Ends on WM_QUIT (0) and on an error (-1).
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (message.message == WM_TIMER && message.hwnd == nullptr) {
      onTick(clock_());
      continue;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }

  KillTimer(nullptr, timer);
  setHookThread(0, nullptr);
  // Both hooks end with this thread: a hook left behind would call into a library the
  // host may unload.
  hookControl(kHookMouseRemove);
  hookControl(kHookKeyboardRemove);
  if (window) DestroyWindow(window);
  UnregisterClassW(kWindowClass, windowClass.hInstance);
  boardThreads().hook.store(0);
  quillora::logInfo(QX_HERE, "Hooking", "exit thread");
  if (!stopping_.load()) {
    if (const HWND manager = manager_.load()) PostMessageW(manager, WM_CLOSE, 0, 0);
    if (const DWORD ui = uiThread_.load()) PostThreadMessageW(ui, WM_QUIT, 0, 0);
  }
}

}  // namespace main
