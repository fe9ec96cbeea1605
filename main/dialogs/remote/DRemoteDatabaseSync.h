// The window that follows a backup or restore of the notes for the phone app ("Note
// Database"). Backup: the notes are packed into a new "~BQx" file in the temporary folder
// (the first half of the percent), then the remote server sends it and reports to this
// window with WM_COPYDATA records (the second half); both full: "backup completed".
// Restore: the main window feeds the received percent (the first half); once the file
// has arrived the user is asked, as for any restore, and Yes unpacks it (the second
// half). The temporary file goes when the window ends, however it ends. UI thread only.
#pragma once

#include <windows.h>

#include "classlib/CString.h"
#include "main/dialogs/remote/RemoteTransferWindow.h"
#include "platform/JObject.h"
#include "platform/archive/QuilloraArchive.h"

namespace main {
namespace dialogs {

class DRemoteDatabaseSync : public RemoteTransferWindow, public quillora::document::QuilloraArchive::Notify {
 public:
  static constexpr int32_t kKind = 41;
  static constexpr UINT kGoDocumentCommand = 32776;

  DRemoteDatabaseSync();
  ~DRemoteDatabaseSync() override;

  // Opens the window on screen and starts: a restore waits for the file, a backup packs
  // the notes at once (the UI thread busy meanwhile) and hands the archive to the remote
  // server. openAfterwards: a note view was open, reopened at the end. FALSE when no
  // window could be made (the object stays the caller's).
  BOOL StartBackupOrRestore(RemoteTransferOwner* owner, const RECT& screen, BOOL restore, BOOL openAfterwards);
  // A restore's progress from the phone, 0..100.
  void setReceived(int32_t percent);
  // The phone's archive arrived: the user is asked (the owner's question) whether to
  // replace the notes with it; the stall watch stops. Nothing when not a restore or when
  // a file came already.
  void onRestoreFileReceived(const wchar_t* path);
  // The Yes of that question: the owner unpacks the file, then the window closes. The
  // object may be gone afterwards.
  void restoreNow();
  // The No: the received file goes, the window closes.
  void declineRestore();
  // The phone cancelled: a notice, both windows closed.
  void cancel();

  // QuilloraArchive::Notify: the window only holds the lock while it starts.
  int onDocumentChanged(int change, const void* data) override;

  bool restoring() const { return restore_; }
  // A restore whose file arrived and waits for the user's answer.
  bool awaitingAnswer() const { return awaiting_; }
  const CString& receivedFile() const { return received_; }
  const CString& temporaryFile() const { return temporary_; }
  bool holdsEditChannel() const { return archive_ != nullptr; }

 protected:
  CString titleText() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void onWindowDestroyed() override;

 private:
  void onCopyData(const COPYDATASTRUCT* record, LRESULT& result);
  void releaseArchive();
  void removeFiles();

  quillora::JObject::Ptr<quillora::document::QuilloraArchive> archive_;
  bool restore_ = false;
  bool openAfterwards_ = false;
  bool awaiting_ = false;
  bool finished_ = false;  // the end is under way: later records change nothing
  CString temporary_;      // the backup's archive
  CString received_;       // the restore's archive
};

}  // namespace dialogs
}  // namespace main
