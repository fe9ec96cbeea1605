// Test helpers for the board's start and stop: a trace that keeps its lines, stand-in
// windows that record the commands they get, and a run of the board that lets a test
// act while it runs and then closes its main window. Test code only.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "classlib/CProfile.h"
#include "classlib/MemoryProfileStore.h"
#include "main/board/BoardMain.h"
#include "main/hooks/BoardHooks.h"
#include "main/host/HostCalls.h"
#include "os/AwaitTestSupport.h"
#include "platform/TraceTestSupport.h"
#include "platform_windows/host/TestHost.h"

namespace main::testsupport {

using quillora::testsupport::TraceLines;

// Hidden main and manager windows. The main window takes the keyboard hook's commands
// and the board's hot keys as the real one does, records each WM_COMMAND, stays busy
// for the milliseconds of kBusy, and ends the board when destroyed.
class TestBoardWindows : public BoardWindows {
 public:
  static constexpr UINT kBusy = WM_APP + 7;

  explicit TestBoardWindows(CProfile& profile) : profile_(profile) { current() = this; }
  ~TestBoardWindows() { current() = nullptr; }

  HWND createMainWindow() override {
    if (failMain) return nullptr;
    main = make(L"Quillora test main", mainProc);
    hookControl(kHookKeyboardInstall, reinterpret_cast<INT_PTR>(main.load()));
    installBoardHotKeys(profile_.GetProfileInt(CString(L"Hotkeys"), CString(L"Use"), 1) != 0);
    return main;
  }
  HWND createManagerWindow() override {
    manager = make(L"Quillora test manager", DefWindowProcW);
    return manager;
  }
  int32_t onMouseHook(int32_t, int32_t, int32_t) override { return 0; }
  void release() override {
    if (manager && IsWindow(manager)) DestroyWindow(manager);
  }

  std::vector<WPARAM> commandsSeen() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return commands_;
  }
  bool sawCommand(WPARAM command) const {
    for (WPARAM seen : commandsSeen()) {
      if (seen == command) return true;
    }
    return false;
  }

  bool failMain = false;
  std::atomic<HWND> main{nullptr};
  std::atomic<HWND> manager{nullptr};
  std::atomic<bool> busy{false};

 private:
  static TestBoardWindows*& current() {
    static TestBoardWindows* windows = nullptr;
    return windows;
  }
  static HWND make(const wchar_t* name, WNDPROC proc) {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = proc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = name;
    RegisterClassW(&windowClass);
    return CreateWindowExW(WS_EX_TOOLWINDOW, name, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                           windowClass.hInstance, nullptr);
  }
  static LRESULT CALLBACK mainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    TestBoardWindows* self = current();
    switch (message) {
      case WM_COMMAND: {
        std::lock_guard<std::mutex> lock(self->mutex_);
        self->commands_.push_back(wParam);
        return 0;
      }
      case kBusy:
        self->busy = true;
        Sleep(static_cast<DWORD>(wParam));
        self->busy = false;
        return 0;
      case WM_DESTROY:
        hookControl(kHookKeyboardRemove);
        PostQuitMessage(0);
        return 0;
      default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
  }

  CProfile& profile_;
  mutable std::mutex mutex_;
  std::vector<WPARAM> commands_;
};

// A registry key below HKCU for one test, removed with everything below it.
class ScratchRegistryKey {
 public:
  explicit ScratchRegistryKey(const std::wstring& name)
      : path_(L"Software\\Quillora test " + std::to_wstring(GetCurrentProcessId()) + L"\\" + name) {
    RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
  }
  ~ScratchRegistryKey() { RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str()); }
  const wchar_t* path() const { return path_.c_str(); }

 private:
  std::wstring path_;
};

// The main window the host was handed, or null.
inline HWND handedMainWindow(const host::TestHost& host) {
  for (const std::string& call : host.calls()) {
    if (call.rfind("setMainWindows h", 0) == 0) {
      return reinterpret_cast<HWND>(static_cast<INT_PTR>(std::stoll(call.substr(16))));
    }
  }
  return nullptr;
}

// Runs the board on this thread; once the host has the main window, `whileRunning`
// runs on another thread, then the main window is closed.
inline int32_t runBoardWhile(const BoardParts& parts, host::TestHost& host, const std::function<void()>& whileRunning) {
  std::thread helper([&] {
    const bool started = quillora::testsupport::awaitTrue([&] { return handedMainWindow(host) != nullptr; });
    if (started) whileRunning();
    if (const HWND main = handedMainWindow(host)) PostMessageW(main, WM_CLOSE, 0, 0);
  });
  const int32_t result = runBoard(0, nullptr, parts);
  helper.join();
  return result;
}

}  // namespace main::testsupport
