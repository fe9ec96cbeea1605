/*
 * Makes the board's real windows and view groups and takes the windows down again. The main window
 * object lives from construction on, while the manager window is made on demand and works with the
 * update fetch held here. The destructor calls release too, so release can run a second time.
 */
#include "main/board/BoardMainWindows.h"

#include "main/host/CodeModule.h"
#include "main/view/CMainViewGroup.h"
#include "main/view/CSplitViewGroup.h"
#include "os/FileSystem.h"

namespace main {

view::CViewGroup* makeBoardViewGroup(int32_t createType, quillora::dataspace::UserInfo* user) {
  if (createType == view::CViewGroup::kSplit) return new view::CSplitViewGroup();
  if (createType < view::CViewGroup::kAnnotation || createType > view::CViewGroup::kWindowedNote) return nullptr;
  return new view::CMainViewGroup(user);
}

BoardMainWindows::BoardMainWindows(const CMainWnd::Parts& parts)
    : main_(new CMainWnd(parts)), profile_(*parts.profile) {}

HWND BoardMainWindows::createMainWindow() {
  if (!main_->createBoard()) return nullptr;
  // The board's hot keys need the keyboard on a window of Wine's: it comes back when the
  // window that had it goes.
  keyboard_.create(codeModule());
  return main_->GetSafeHwnd();
}

HWND BoardMainWindows::createManagerWindow() {
  manager_ = std::make_unique<ManagerWindow>(defaultUpdateConfig(profile_), updateFetch_, updateSeams_,
                                             quillora::os::nativeFileSystem());
  updateFetch_.attach(&manager_->service());
  return manager_->create();
}

int32_t BoardMainWindows::onMouseHook(int32_t event, int32_t x, int32_t y) {
  return main_->onMouseHook(event, x, y);
}

void BoardMainWindows::release() {
  keyboard_.destroy();
  // The fetch was attached to the manager's service, so it is cancelled before the reset below
  // destroys that service.
  updateFetch_.cancel();
  manager_.reset();
  // The handle is null when the window was never made or is already gone.
  if (main_->GetSafeHwnd()) main_->DestroyWindow();
  main_->closeNoteStorage();
}

}  // namespace main
