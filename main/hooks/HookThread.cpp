#include "main/hooks/HookThread.h"

#include "main/host/CodeModule.h"
#include "main/process/BoardThreads.h"
#include "platform/Log.h"

namespace main {

namespace {

constexpr UINT_PTR kTimerId = 100;
constexpr UINT kTimerMs = 1000;
const wchar_t kWindowClass[] = L"Quillora 3.0 : Hooks";

}  // namespace

HookThread::HookThread(MouseHookCallback callback, Clock clock) : callback_(callback), clock_(clock) {}

HookThread::~HookThread() { stop(); }

bool HookThread::start() { return thread_.start(body, this); }

void HookThread::stop() {
  stopping_.store(true);
  thread_.stop();
}

void HookThread::onTick(uint32_t now) {
  if (!watch_.due(now)) return;
  quillora::logError(QX_HERE, "Hooking", "Reinstall MouseHook");
  hookControl(kHookMouseRemove);
  hookControl(kHookMouseInstall, reinterpret_cast<INT_PTR>(callback_));
  watch_.noteEvent(now);
}

LRESULT CALLBACK HookThread::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kRunHookControl) return hookControl(static_cast<int32_t>(wParam), lParam);
  return DefWindowProcW(window, message, wParam, lParam);
}

void HookThread::body(void* self, MessageThread& thread) { static_cast<HookThread*>(self)->run(thread); }

void HookThread::run(MessageThread& thread) {
  // The window exists before the starter goes on: its hook codes must find it.
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = windowProc;
  windowClass.hInstance = codeModule();
  windowClass.lpszClassName = kWindowClass;
  RegisterClassW(&windowClass);
  const HWND window =
      CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, windowClass.hInstance, nullptr);
  // Without its window or its hook the thread would be of no use, and the hook codes
  // would land on the UI thread: it ends at once.
  if (!window || hookControl(kHookMouseInstall, reinterpret_cast<INT_PTR>(callback_)) == 0) {
    quillora::logError(QX_HERE, "Hooking", "thread not started: no window or no mouse hook");
    if (window) DestroyWindow(window);
    UnregisterClassW(kWindowClass, windowClass.hInstance);
    thread.ready(false);
    return;
  }
  boardThreads().hook.store(GetCurrentThreadId());
  quillora::logInfo(QX_HERE, "Hooking", "start thread");
  watch_.noteEvent(clock_());
  setHookThread(GetCurrentThreadId(), window);
  const UINT_PTR timer = SetTimer(nullptr, kTimerId, kTimerMs, nullptr);
  thread.ready(true);

  MSG message;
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
