/*
 * Answers the logo menu by passing each call to the main window or the host program. Both are
 * looked up on every call and never kept, so the menu also works while one of them is absent:
 * questions then get 0 or false, and commands do nothing.
 */
#include "main/view/BoardMenuHost.h"

#include "main/view/MainWndServices.h"
#include "main/view/controlbar/HostQueries.h"

namespace main {
namespace view {
namespace controlbar {

uint32_t BoardMenuHost::recordingState() {
  MainWndServices* main = mainWnd();
  return main ? main->getRecordingState() : 0;
}

uint32_t BoardMenuHost::remoteState() {
  HostQueries* host = hostQueries();
  return host ? host->remoteState() : 0;
}

bool BoardMenuHost::cameraShown() {
  MainWndServices* main = mainWnd();
  return main && main->cameraShown();
}

void BoardMenuHost::toggleCamera() {
  if (MainWndServices* main = mainWnd()) main->postCommand(MainWndServices::kToggleVideoCam);
}

bool BoardMenuHost::launchReader() {
  // The page view gives way to the reader only once its process has started.
  HostQueries* host = hostQueries();
  // False, also without a host program, tells the caller that no reader started and the page view
  // must stay.
  return host && host->launchReader(nullptr);
}

void BoardMenuHost::openNoteProperties(quillora::view::controlbar::ControlBar* bar) {
  if (MainWndServices* main = mainWnd()) main->openNoteProperties(bar, ownerWindow_);
}

void BoardMenuHost::openRemoteSettings(quillora::view::controlbar::ControlBar* bar) {
  if (MainWndServices* main = mainWnd()) main->openRemoteSettings(bar, ownerWindow_);
}

}  // namespace controlbar
}  // namespace view
}  // namespace main
