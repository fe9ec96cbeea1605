// The board's windows: the main window and the manager window with the update service.
#pragma once

#include <windows.h>

#include <memory>

#include "main/BoardMain.h"
#include "main/CMainWnd.h"
#include "main/ManagerWindow.h"
#include "main/SocketUpdateFetch.h"
#include "main/UpdateHostSeams.h"

namespace main {

class BoardMainWindows : public BoardWindows {
 public:
  explicit BoardMainWindows(const CMainWnd::Parts& parts);
  ~BoardMainWindows() { release(); }

  HWND createMainWindow() override;
  HWND createManagerWindow() override;
  int32_t onMouseHook(int32_t event, int32_t x, int32_t y) override;
  void release() override;

  CMainWnd& mainWindow() { return *main_; }

 private:
  std::unique_ptr<CMainWnd> main_;
  CProfile& profile_;  // not owned
  HostUpdateSeams updateSeams_;
  SocketUpdateFetch updateFetch_;
  std::unique_ptr<ManagerWindow> manager_;
};

}  // namespace main
