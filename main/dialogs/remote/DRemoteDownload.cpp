/*
 * Follows a download by passing the received percent to the progress child, and closes when the
 * child reports the end or cancel() is called. finished_ lets only the first of these endings
 * through, so the user gets no second notice.
 */
#include "main/dialogs/remote/DRemoteDownload.h"

#include "platform/Log.h"
#include "platform_windows/text/LanguageText.h"

namespace main {
namespace dialogs {

DRemoteDownload::DRemoteDownload() : RemoteTransferWindow(kKind) {}

CString DRemoteDownload::titleText() { return platform_windows::GetText(L"Remote", L"DL_TITLE"); }

DRemoteDownload::~DRemoteDownload() { destroyForDelete(); }

BOOL DRemoteDownload::StartDownload(RemoteTransferOwner* owner, const RECT& screen) {
  if (!createWindow(owner, screen, L"DRemoteDownload", TransferProgressWnd::Mode::kDownload)) return FALSE;
  quillora::logInfo(QX_HERE, "Remote", "StartDownload");
  return TRUE;
}

void DRemoteDownload::setProgress(int32_t percent) {
  if (finished_) return;
  // Reaching 100 closes nothing here: the completed end comes through onTransferEnd.
  progress_.setTransfer(percent < 0 ? 0 : percent > 100 ? 100 : percent);
}

void DRemoteDownload::cancel() {
  if (finished_) return;
  finished_ = true;
  progress_.watch().disarm();
  // Cancelled at 40, the user reads the cancel notice; at 100 the empty text closes the windows
  // silently.
  endWith(downloadDone(progress_.transfer.load()) ? CString()
                                                   : platform_windows::GetText(L"Remote", L"DL_CANCEL"));
}

void DRemoteDownload::onTransferEnd(WPARAM reason) {
  if (finished_) return;
  finished_ = true;
  if (reason == TransferProgressWnd::kDownloaded) {
    endWith(platform_windows::GetText(L"Remote", L"DL_COMPLETE"));
    return;
  }
  RemoteTransferWindow::onTransferEnd(reason);
}

}  // namespace dialogs
}  // namespace main
