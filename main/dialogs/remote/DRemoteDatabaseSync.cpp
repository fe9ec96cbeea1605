/*
 * Drives one backup or restore from the window's opening to its close. A backup runs in
 * StartBackupOrRestore up to the packed archive, and onCopyData then follows the sending; a
 * restore moves through setReceived and onRestoreFileReceived to restoreNow or declineRestore.
 * awaiting_ marks the wait for the user's answer, and finished_ is set when an ending begins, so
 * that later records and cancels are ignored. Files are removed when the window is destroyed, so
 * the endings themselves only post the close.
 */
#include "main/dialogs/remote/DRemoteDatabaseSync.h"

#include <string>

#include "platform/Log.h"
#include "platform_windows/text/LanguageText.h"

namespace main {
namespace dialogs {

namespace {

CString temporaryFolder() {
  wchar_t folder[MAX_PATH + 1] = {};
  // GetTempPathW gives 0 on failure and the needed size when the buffer is too small; both come
  // back as an empty string.
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  return length > 0 && length <= MAX_PATH ? CString(folder) : CString();
}

CString withCode(const CString& text, int32_t code) {
  CString out = text;
  out.Replace(CString(L"$CODE$"), CString(std::to_string(code).c_str()));
  return out;
}

}  // namespace

DRemoteDatabaseSync::DRemoteDatabaseSync() : RemoteTransferWindow(kKind) {}

CString DRemoteDatabaseSync::titleText() { return platform_windows::GetText(L"BackupRestore", L"BR_TITLE"); }

DRemoteDatabaseSync::~DRemoteDatabaseSync() {
  // The window goes first (its end removes the files), while this part is whole.
  destroyForDelete();
  // No WM_DESTROY comes when the window was never made, so both steps run here as well; after a
  // normal end they find nothing left.
  releaseArchive();
  removeFiles();
}

BOOL DRemoteDatabaseSync::StartBackupOrRestore(RemoteTransferOwner* owner, const RECT& screen, BOOL restore,
                                               BOOL openAfterwards) {
  openAfterwards_ = openAfterwards != FALSE;
  restore_ = restore != FALSE;
  // The store stays locked while the window starts, forced even while an editor holds it.
  archive_ = new quillora::document::QuilloraArchive(owner ? owner->getDirectBinaryIO(TRUE) : nullptr);
  archive_->setNotify(this);
  if (!createWindow(owner, screen, L"DRemoteDatabaseSync",
                    restore_ ? TransferProgressWnd::Mode::kRestore : TransferProgressWnd::Mode::kBackup)) {
    return FALSE;
  }
  if (restore_) {
    quillora::logInfo(QX_HERE, "Remote", "StartRestore");
    releaseArchive();
    progress_.watch().arm(progress_.transfer.load(), progress_.clock ? progress_.clock() : GetTickCount());
    return TRUE;
  }
  quillora::logInfo(QX_HERE, "Remote", "StartBackup");
  const CString folder = temporaryFolder();
  wchar_t file[MAX_PATH] = {};
  // The 0 makes the call create the file itself, which reserves the name. It uses three characters
  // of the prefix, so names begin with ~BQ.
  if (folder.IsEmpty() || GetTempFileNameW(folder.GetString(), L"~BQx", 0, file) == 0) {
    quillora::logError(QX_HERE, "Remote", "no temporary file for the backup (%lu)",
                       static_cast<unsigned long>(GetLastError()));
    releaseArchive();
    if (owner_) owner_->remoteTransferEnded();
    finished_ = true;
    endWith(withCode(platform_windows::GetText(L"BackupRestore", L"BR_BKUPERR"), 1));
    // TRUE although the backup failed: the window was made, and the WM_CLOSE posted to it leads to
    // the object's deletion.
    return TRUE;
  }
  temporary_ = file;
  releaseArchive();
  std::atomic<int32_t> unseen{0};
  // Without a progress child a local counter takes the owner's writes; it is valid only during the
  // call.
  std::atomic<int32_t>* base = progress_.GetSafeHwnd() ? &progress_.base : &unseen;
  // The copy keeps the flag readable if the object is deleted during the call; once it reads
  // false, no member may be touched.
  const std::shared_ptr<bool> alive = alive_;
  const BOOL packed = owner_ ? owner_->remoteBackupOrRestoreNotes(TRUE, temporary_, base, m_hWnd) : FALSE;
  if (!*alive) return TRUE;
  if (!packed) {
    // The owner told the host; the user hears it here.
    finished_ = true;
    endWith(withCode(platform_windows::GetText(L"BackupRestore", L"BR_BKUPERR"), 1));
    return TRUE;
  }
  // The stall watch counts from the end of the packing, however long that took.
  progress_.watch().arm(progress_.transfer.load(), progress_.clock ? progress_.clock() : GetTickCount());
  return TRUE;
}

void DRemoteDatabaseSync::setReceived(int32_t percent) {
  // Once the file has arrived, a late percent cannot pull the counter back from 100. Before that,
  // values are clamped: -5 becomes 0 and 140 becomes 100.
  if (!restore_ || awaiting_ || finished_) return;
  progress_.setTransfer(percent < 0 ? 0 : percent > 100 ? 100 : percent);
}

void DRemoteDatabaseSync::onRestoreFileReceived(const wchar_t* path) {
  if (!restore_ || !received_.IsEmpty() || finished_ || !path || !*path) {
    quillora::logError(QX_HERE, "Remote", "restore file refused: %s", restore_ ? "one came already" : "not a restore");
    return;
  }
  received_ = path;
  awaiting_ = true;
  progress_.transfer = 100;
  // The user's answer may take its time: no stalled network.
  progress_.watch().disarm();
}

void DRemoteDatabaseSync::restoreNow() {
  if (!awaiting_) return;
  // Changed before the owner's call, so that a second Yes or a cancel arriving during the
  // unpacking returns at once.
  awaiting_ = false;
  finished_ = true;
  std::atomic<int32_t> unseen{0};
  std::atomic<int32_t>* base = progress_.GetSafeHwnd() ? &progress_.base : &unseen;
  const std::shared_ptr<bool> alive = alive_;
  // The owner unpacks, tells the user the result and deletes the server's file.
  if (owner_) owner_->remoteBackupOrRestoreNotes(FALSE, received_, base, m_hWnd);
  if (!*alive) return;
  // With the name cleared, removeFiles leaves the file alone: its fate was the owner's to decide.
  received_ = CString();
  if (openAfterwards_ && owner_) owner_->postCommand(kGoDocumentCommand);
  endWith(CString());
}

void DRemoteDatabaseSync::declineRestore() {
  if (!awaiting_) return;
  awaiting_ = false;
  // received_ keeps its path, so the window's end can still delete the file.
  finished_ = true;
  endWith(platform_windows::GetText(L"Remote", L"RS_CANCEL"));
}

void DRemoteDatabaseSync::cancel() {
  if (finished_) return;
  finished_ = true;
  // A Yes given after this finds awaiting_ false, and nothing is restored.
  awaiting_ = false;
  progress_.watch().disarm();
  endWith(platform_windows::GetText(L"Remote", restore_ ? L"RS_CANCEL" : L"BK_CANCEL"));
}

int DRemoteDatabaseSync::onDocumentChanged(int, const void*) { return 0; }

void DRemoteDatabaseSync::releaseArchive() {
  if (!archive_) return;
  // Detached first, so the archive cannot call this object later, should it outlast the pointer.
  archive_->setNotify(nullptr);
  archive_ = nullptr;
}

void DRemoteDatabaseSync::removeFiles() {
  // The backup's archive was the board's to make; a received one only when the server
  // put it in the temporary folder.
  if (!temporary_.IsEmpty()) {
    if (!DeleteFileW(temporary_.GetString()) && GetLastError() != ERROR_FILE_NOT_FOUND) {
      quillora::logError(QX_HERE, "Remote", "backup file not deleted (%lu)", static_cast<unsigned long>(GetLastError()));
    }
    temporary_ = CString();
  }
  if (!received_.IsEmpty()) {
    if (isTransferFile(received_, temporaryFolder())) DeleteFileW(received_.GetString());
    received_ = CString();
  }
}

void DRemoteDatabaseSync::onWindowDestroyed() {
  releaseArchive();
  removeFiles();
}

// The sender gets 1 only for a progress record that was taken; refused records, and those during a
// restore or after the end, get 0, and other kinds the default answer.
void DRemoteDatabaseSync::onCopyData(const COPYDATASTRUCT* record, LRESULT& result) {
  int32_t percent = 0;
  const TransferRecord read = record ? readTransferRecord(record->dwData, record->lpData, record->cbData, percent)
                                     : TransferRecord::kRefused;
  if (read == TransferRecord::kOtherKind) {
    result = Default();
    return;
  }
  result = 0;
  if (read == TransferRecord::kRefused) {
    quillora::logError(QX_HERE, "Remote", "progress record refused: %u bytes", record ? static_cast<unsigned>(record->cbData) : 0u);
    return;
  }
  // Only a backup's sending is reported to this window.
  if (restore_ || finished_) return;
  result = 1;
  progress_.setTransfer(percent);
  // With the packing at 100, a sent 50 shows 75 % and the window stays; a sent 100 ends it.
  if (!backupDone(progress_.base.load(), percent)) return;
  finished_ = true;
  progress_.watch().disarm();
  endWith(platform_windows::GetText(L"BackupRestore", L"BR_BKUPOK"));
  if (openAfterwards_ && owner_) owner_->postCommand(kGoDocumentCommand);
}

LRESULT DRemoteDatabaseSync::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COPYDATA) {
    LRESULT result = 0;
    onCopyData(reinterpret_cast<const COPYDATASTRUCT*>(lParam), result);
    return result;
  }
  // Set before the base class handles the end, so a record that comes before the window closes is
  // ignored.
  if (message == TransferProgressWnd::kEndMessage) finished_ = true;
  return RemoteTransferWindow::WindowProc(message, wParam, lParam);
}

}  // namespace dialogs
}  // namespace main
