// The frame the remote transfer windows share: a small framed window, a fifth of its
// screen wide and an eighth tall, centred there, grey, covered by the transfer's progress
// child while the transfer runs. Closing from the caption is ignored while the child is
// there: the transfer ends by itself (done, cancelled by the phone, or stalled), and each
// end tells the user with a notice and closes both windows. A window that closes deletes
// its object and tells the owner; the owner may delete it too. UI thread only.
#pragma once

#include <windows.h>

#include <memory>

#include "classlib/CString.h"
#include "main/dialogs/CommonDlg.h"
#include "main/dialogs/remote/RemoteTransferOwner.h"
#include "main/dialogs/remote/TransferProgressWnd.h"
#include "platform_windows/gui/CQuilloraWindow.h"

namespace main {
namespace dialogs {

class RemoteTransferWindow : public platform_windows::CQuilloraWindow, public CommonDlg {
 public:
  static constexpr UINT kIconPicture = 1118;

  explicit RemoteTransferWindow(int32_t kind);
  ~RemoteTransferWindow() override;

  // The window's size on a screen: trunc(width x 0.2) by trunc(height x 0.12).
  static SIZE sizeOn(const RECT& screen);

  // Destroys the window, which deletes the object.
  void close() override;

  // CommonDlg: shown normally, centred on that screen; the title anew.
  void moveToScreen(const RECT* screen) override;
  void updateTexts() override;

  // QuilloraGUIWin
  void updateDpi() override;
  COLORREF getBackgroundColor() override;
  void paintClient(CDC* dc, RECT content) override;

  TransferProgressWnd& progress() { return progress_; }
  const RECT& screenRect() const { return screen_; }

 protected:
  // Makes the window on screen with its progress child in that mode; FALSE when no
  // window could be made (the object stays the caller's).
  BOOL createWindow(RemoteTransferOwner* owner, const RECT& screen, const wchar_t* windowName,
                    TransferProgressWnd::Mode mode);
  // The object is being deleted: the window goes now, while the subclass is whole (its
  // end does not delete again). Every destructor calls it first.
  void destroyForDelete();
  // A notice of kind 1 (none when empty), then WM_CLOSE to the child and to the window.
  void endWith(const CString& notice);
  // The window's title from the language pack.
  virtual CString titleText() = 0;
  // The child posted the transfer's end.
  virtual void onTransferEnd(WPARAM reason);
  // The window is being destroyed (its child already gone).
  virtual void onWindowDestroyed() {}

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;

  RemoteTransferOwner* owner_ = nullptr;  // not owned
  TransferProgressWnd progress_;
  RECT screen_ = {0, 0, 0, 0};
  // False once the object is deleted: the owner's calls may delete it meanwhile.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

 private:
  bool deleting_ = false;  // the destructor runs: the window's end does not delete again
};

}  // namespace dialogs
}  // namespace main
