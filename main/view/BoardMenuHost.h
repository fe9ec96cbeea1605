// The logo menu's host on the board: the recording state and the camera from the main
// window, the remote state and the reader from the host program, the Note Properties
// and Remote Settings windows (made by the main window) over the bar, owned by the bar's
// window.
// UI thread.
#pragma once

#include "classlib/wnd/CWnd.h"
#include "main/view/barmenu/MenuHost.h"

namespace main {
namespace view {
namespace controlbar {

class BoardMenuHost : public MenuHost {
 public:
  // ownerWindow: parent of the windows opened, not owned.
  explicit BoardMenuHost(CWnd* ownerWindow) : ownerWindow_(ownerWindow) {}

  uint32_t recordingState() override;
  uint32_t remoteState() override;
  bool cameraShown() override;
  void toggleCamera() override;
  bool launchReader() override;
  void openNoteProperties(quillora::view::controlbar::ControlBar* bar) override;
  void openRemoteSettings(quillora::view::controlbar::ControlBar* bar) override;

 private:
  CWnd* ownerWindow_;  // not owned
};

}  // namespace controlbar
}  // namespace view
}  // namespace main
