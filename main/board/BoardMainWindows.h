// The board's windows: the main window and the manager window with the update service.
#pragma once

#include <windows.h>

#include <memory>

#include "main/board/BoardMain.h"
#include "main/hooks/KeyboardKeeper.h"
#include "main/mainwnd/CMainWnd.h"
#include "main/update/ManagerWindow.h"
#include "main/update/SocketUpdateFetch.h"
#include "main/update/UpdateHostSeams.h"

namespace main {

// The board's view groups: create types 0 to 3 are modes of CMainViewGroup (it refuses
// those it does not build yet); the split screen (4) has no group.
view::CViewGroup* makeBoardViewGroup(int32_t createType, quillora::dataspace::UserInfo* user);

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
  KeyboardKeeper keyboard_;
  CProfile& profile_;  // not owned
  HostUpdateSeams updateSeams_;
  SocketUpdateFetch updateFetch_;
  std::unique_ptr<ManagerWindow> manager_;
};

}  // namespace main
