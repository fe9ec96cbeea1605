// The board's windows: the real main window, and the manager window's stand-in until the
// update service is built.
#pragma once

#include "main/BoardMain.h"
#include "main/CMainWnd.h"
#include "main/StandInMainWindow.h"

namespace main {

// The board's view groups: create types 0 to 3 are modes of CMainViewGroup (it refuses
// those it does not build yet); the split screen (4) has no group.
view::CViewGroup* makeBoardViewGroup(int32_t createType, quillora::dataspace::UserInfo* user);

class BoardMainWindows : public BoardWindows {
 public:
  BoardMainWindows(HINSTANCE module, const CMainWnd::Parts& parts);

  HWND createMainWindow() override;
  HWND createManagerWindow() override { return manager_.createManagerWindow(); }
  int32_t onMouseHook(int32_t event, int32_t x, int32_t y) override;
  void release() override;

  CMainWnd& mainWindow() { return *main_; }

 private:
  std::unique_ptr<CMainWnd> main_;
  StandInMainWindow manager_;
};

}  // namespace main
