// The board's main window until the real one is built: a hidden main window that keeps
// one board per Windows logon session, holds the keyboard hook's target and the board's
// hot keys, and ends the board when it is destroyed; and the real manager window with
// the update service, which closes on WM_CLOSE.
#pragma once

#include <windows.h>

#include <memory>

#include "classlib/CProfile.h"
#include "main/BoardMain.h"
#include "main/ManagerWindow.h"
#include "main/SocketUpdateFetch.h"
#include "main/UpdateHostSeams.h"
#include "platform_windows/base/ScopedHandle.h"

namespace main {

class StandInMainWindow : public BoardWindows {
 public:
  StandInMainWindow(HINSTANCE module, CProfile& profile) : module_(module), profile_(profile) {}
  ~StandInMainWindow() { release(); }

  HWND createMainWindow() override;
  HWND createManagerWindow() override;
  int32_t onMouseHook(int32_t, int32_t, int32_t) override { return 0; }
  void release() override;

 private:
  static LRESULT CALLBACK mainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HINSTANCE module_;
  CProfile& profile_;                              // not owned
  platform_windows::ScopedHandle sessionMutex_;    // held while this board runs
  HWND main_ = nullptr;
  HostUpdateSeams updateSeams_;
  SocketUpdateFetch updateFetch_;
  std::unique_ptr<ManagerWindow> manager_;
};

// The name of the mutex that marks a running board in the logon session.
extern const wchar_t kBoardSessionMutex[];

}  // namespace main
