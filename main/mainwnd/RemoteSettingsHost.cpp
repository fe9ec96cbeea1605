// The remote settings window opened over a bar from its logo menu.
#include "classlib/CProfile.h"
#include "main/mainwnd/CMainWnd.h"
#include "platform/view/controlbar/ControlBar.h"
#include "remote/settings/CRemoteSettings.h"

namespace main {

void CMainWnd::openRemoteSettings(quillora::view::controlbar::ControlBar* bar, CWnd* ownerWindow) {
  // A bar shows one window at a time: the open one stays.
  if (!bar || bar->windowOnBarSlot().get()) return;
  auto* window = new remote::settings::CRemoteSettings(&bar->windowOnBarSlot(), &AfxGetProfile());
  if (!window->create(ownerWindow)) {
    delete window;
    return;
  }
  bar->setWindowOnBar(window);
}

}  // namespace main
