/*
 * Makes a hidden window whose life is the board's: a named mutex taken first lets one board run
 * per session, and destroying the window removes the keyboard hook and posts the quit message that
 * ends the thread's message loop. The manager window is made separately, its service attached to
 * the update fetch, and release() takes both windows down.
 */
#include "main/StandInMainWindow.h"

#include "main/BoardHooks.h"
#include "main/CodeModule.h"
#include "platform/Log.h"
#include "platform_windows/host/HostCodes.h"

namespace main {

const wchar_t kBoardSessionMutex[] = L"Local\\Quillora::3::board";

namespace {

const wchar_t kMainClass[] = L"Quillora 3.0 : Main stand-in";

void registerClass(const wchar_t* name, WNDPROC proc) {
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = proc;
  windowClass.hInstance = codeModule();
  windowClass.lpszClassName = name;
  RegisterClassW(&windowClass);
}

}  // namespace

HWND StandInMainWindow::createMainWindow() {
  sessionMutex_.reset(CreateMutexW(nullptr, TRUE, kBoardSessionMutex));
  // CreateMutexW gives a valid handle even when another board already made the mutex; only the
  // last error tells. That handle must be closed, or it would keep the name alive after the other
  // board ends.
  if (!sessionMutex_ || GetLastError() == ERROR_ALREADY_EXISTS) {
    sessionMutex_.reset();
    return nullptr;
  }
  registerClass(kMainClass, mainProc);
  main_ = CreateWindowExW(WS_EX_TOOLWINDOW, kMainClass, L"Quillora3", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                          codeModule(), nullptr);
  if (!main_) {
    sessionMutex_.reset();
    return nullptr;
  }
  hookControl(kHookKeyboardInstall, reinterpret_cast<INT_PTR>(main_));
  installBoardHotKeys(profile_.GetProfileInt(CString(L"Hotkeys"), CString(L"Use"), 1) != 0);
  return main_;
}

HWND StandInMainWindow::createManagerWindow() {
  manager_ = std::make_unique<ManagerWindow>(defaultUpdateConfig(profile_), updateFetch_, updateSeams_,
                                             quillora::os::nativeFileSystem());
  updateFetch_.attach(&manager_->service());
  return manager_->create();
}

void StandInMainWindow::release() {
  // The fetch was given a pointer to the manager's service, so it is cancelled before the manager
  // is destroyed.
  updateFetch_.cancel();
  manager_.reset();
  // The exit command may have destroyed the window already. The class goes after it, since a class
  // with a live window cannot be unregistered.
  if (main_ && IsWindow(main_)) DestroyWindow(main_);
  UnregisterClassW(kMainClass, codeModule());
  main_ = nullptr;
  sessionMutex_.reset();
}

LRESULT CALLBACK StandInMainWindow::mainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      // Exit ends the board (its message loop ends with this window); the rest waits for
      // the real main window.
      if (LOWORD(wParam) == host::kExitCommand) {
        quillora::logInfo(QX_HERE, "Main", "Exit");
        DestroyWindow(window);
        return 0;
      }
      quillora::logInfo(QX_HERE, "Main", "command %u not built", static_cast<unsigned>(LOWORD(wParam)));
      return 0;
    case WM_DESTROY:
      hookControl(kHookKeyboardRemove);
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}


}  // namespace main
