/*
 * Carries the note properties window's requests to the board, and opens that window over a bar.
 * Requests for the main window or the host look it up at the moment of the call and are dropped
 * when there is none. The bar's slot ties the two halves together: it is given to the window and
 * also tells whether one is open.
 */
#include "main/mainwnd/NotePropertiesHost.h"

#include <windows.h>
#include <shellapi.h>

#include "classlib/CProfile.h"
#include "main/dialogs/noteprops/CNoteInfor.h"
#include "main/host/HostCalls.h"
#include "main/mainwnd/CMainWnd.h"
#include "platform/Log.h"
#include "platform/view/controlbar/ControlBar.h"

namespace main {

namespace {

class BoardNotePropertiesHost : public NotePropertiesHost {};

}  // namespace

// Made at the first call; the protected destructor keeps callers from deleting it through the
// reference.
NotePropertiesHost& NotePropertiesHost::board() {
  static BoardNotePropertiesHost host;
  return host;
}

void NotePropertiesHost::updateViewGroups() {
  view::MainWndServices* main = view::mainWnd();
  if (!main) return;
  for (int32_t i = 0; i < main->screenCount(); ++i) {
    if (view::CViewGroup* group = main->screen(i).group) group->updateViewStyle();
  }
}

void NotePropertiesHost::notifyHost(int32_t code, const wchar_t* text) {
  if (SharedInterface* host = getHost()) host->notify(code, text);
}

void NotePropertiesHost::showAdvice(const CString& text, int32_t kind, int32_t duration) {
  // The cast gives null both without a main window and for one that is no DialogOwner.
  if (auto* owner = dynamic_cast<dialogs::DialogOwner*>(view::mainWnd())) owner->showAdvice(text, kind, duration, 0);
}

void NotePropertiesHost::openFolder(const CString& folder) {
  const auto result = reinterpret_cast<intptr_t>(
      ShellExecuteW(nullptr, L"open", folder.GetString(), nullptr, nullptr, SW_SHOWDEFAULT));
  // ShellExecuteW reports success by a value above 32; the rest are error codes.
  if (result <= 32) quillora::logError(QX_HERE, "NI", "folder not opened (%d)", static_cast<int>(result));
}

void CMainWnd::openNoteProperties(quillora::view::controlbar::ControlBar* bar, CWnd* ownerWindow) {
  if (!bar || bar->windowOnBarSlot().get()) return;
  auto* window = new noteinfor::CNoteInfor(&bar->windowOnBarSlot(), &NotePropertiesHost::board(), &AfxGetProfile());
  if (!window->create(ownerWindow)) {
    // A window that could not be made is never set on the bar, so it is deleted here.
    delete window;
    return;
  }
  bar->setWindowOnBar(window);
}

}  // namespace main
