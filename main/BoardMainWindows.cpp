/*
 * Creates the board's main window, passes mouse hook events to it and takes it down again,
 * together with the manager held beside it.
 */
#include "main/BoardMainWindows.h"

#include "main/view/CMainViewGroup.h"

namespace main {

view::CViewGroup* makeBoardViewGroup(int32_t createType, quillora::dataspace::UserInfo* user) {
  // Accepts the closed range between the two constants, so it relies on their order.
  if (createType < view::CViewGroup::kAnnotation || createType > view::CViewGroup::kWindowedNote) return nullptr;
  return new view::CMainViewGroup(user);
}

BoardMainWindows::BoardMainWindows(HINSTANCE module, const CMainWnd::Parts& parts)
    : main_(new CMainWnd(parts)), manager_(module, *parts.profile) {}

HWND BoardMainWindows::createMainWindow() { return main_->createBoard() ? main_->GetSafeHwnd() : nullptr; }

int32_t BoardMainWindows::onMouseHook(int32_t event, int32_t x, int32_t y) {
  return main_->onMouseHook(event, x, y);
}

void BoardMainWindows::release() {
  manager_.release();
  // Skipped when there is no window. The main_ object must outlive its window, as the note storage
  // is closed through it afterwards.
  if (main_->GetSafeHwnd()) main_->DestroyWindow();
  main_->closeNoteStorage();
}

}  // namespace main
