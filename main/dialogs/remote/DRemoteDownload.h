// The window that follows a file the phone app sends to the board ("Download"). The main
// window sets its percent from the remote server's records, and 100 once the file has
// arrived (it starts the reader itself); the window then says the download is complete
// and closes. A transfer that stops moving for more than 10 s ends it with the network
// notice. UI thread only.
#pragma once

#include <windows.h>

#include "main/dialogs/remote/RemoteTransferWindow.h"

namespace main {
namespace dialogs {

class DRemoteDownload : public RemoteTransferWindow {
 public:
  static constexpr int32_t kKind = 42;

  DRemoteDownload();
  ~DRemoteDownload() override;

  // Opens the window on screen; FALSE when no window could be made (the object stays the
  // caller's).
  BOOL StartDownload(RemoteTransferOwner* owner, const RECT& screen);
  // The percent received, 0..100; 100: the file is there.
  void setProgress(int32_t percent);
  int32_t progressValue() { return progress_.transfer.load(); }
  // The phone cancelled: a notice unless the file is there already; both windows close.
  void cancel();

 protected:
  CString titleText() override;
  void onTransferEnd(WPARAM reason) override;

 private:
  bool finished_ = false;
};

}  // namespace dialogs
}  // namespace main
