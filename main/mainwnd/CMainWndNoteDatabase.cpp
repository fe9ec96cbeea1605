// The main window's note database: the backup and restore of its archive, the note
// reset, and the commands of the notes and recordings.
#include <string>

#include "main/dialogs/notedatabase/DQuilloraDatabase.h"
#include "main/dialogs/remote/DRemoteDatabaseSync.h"
#include "main/dialogs/remote/TransferRules.h"
#include "main/host/HostCalls.h"
#include "main/mainwnd/CMainWndScreens.h"
#include "main/mainwnd/ExtractNoteDatabase.h"
#include "main/process/RunningBoard.h"
#include "main/records/RecordingName.h"
#include "main/screens/PopupRule.h"
#include "os/FileSystem.h"
#include "platform/Log.h"
#include "platform/zip/ZipFolder.h"
#include "platform_windows/host/HostCodes.h"
#include "platform_windows/text/LanguageText.h"

namespace main {

namespace {

enum Command : UINT {
  kKeepRestoring = 32854,
  kInitializeDatabase = 32855,
  kOpenDatabase = 32856,
  kCancelDatabase = 32857,
  kStartStopRecording = 32859,
  kPauseResumeRecording = 32873,
};

CString withCode(const CString& text, int32_t code) {
  std::wstring out = text.GetString();
  const std::wstring token = L"$CODE$", value = std::to_wstring(code);
  for (size_t at = out.find(token); at != std::wstring::npos; at = out.find(token, at + value.size())) {
    out.replace(at, token.size(), value);
  }
  return CString(out.c_str());
}

CString backupText(const wchar_t* key) { return platform_windows::GetText(L"BackupRestore", key); }

}  // namespace

// --- the note database ---

BOOL CMainWnd::handleNotesOrRecordingCommand(UINT id) {
  switch (id) {
    case kOpenDatabase: {
      const CString pending = pendingNoteDatabase();
      if (pending.IsEmpty()) return TRUE;
      // The views close only once the user said yes (kKeepRestoring).
      askToRestoreFrom(pending);
      return TRUE;
    }
    case kKeepRestoring: {
      // A posted command names no sender: the restore replaces the notes only as the Yes
      // of the question on the board; unasked, it asks.
      if (!restoreAsked_) {
        quillora::logError(QX_HERE, "Main", "restore not asked yet: the question first");
        return handleNotesOrRecordingCommand(kOpenDatabase);
      }
      restoreAsked_ = false;
      // The phone's archive: its window unpacks it and closes.
      if (dialogs::DRemoteDatabaseSync* remote = awaitingRemoteRestore()) {
        remote->restoreNow();
        return TRUE;
      }
      closeEveryGroup();
      deletePopup();
      screens::MonitorInfo monitor;
      const bool found = currentMonitor(monitor);
      const RECT rect = found ? toRect(monitor.rect) : RECT{};
      // The window restores at once and closes: nothing of it is kept.
      auto* window = new dialogs::DQuilloraDatabase;
      if (window->create(this, TRUE, found ? &rect : nullptr)) popup_ = window;
      return TRUE;
    }
    case kCancelDatabase:
      restoreAsked_ = false;
      setPendingNoteDatabase(CString());
      if (dialogs::DRemoteDatabaseSync* remote = awaitingRemoteRestore()) remote->declineRestore();
      return TRUE;
    case kInitializeDatabase: {
      // Anyone can post this: it deletes every note record only on the strength of a
      // backup this session verified (armNoteReset), once, and only while that backup still
      // holds the records byte for byte: a stroke drawn since would otherwise be lost.
      const CString archive = resetArchive_;
      resetArchive_ = CString();
      if (archive.IsEmpty()) {
        quillora::logError(QX_HERE, "Main", "note reset refused: no verified backup armed it");
        showAdviceBox(backupText(L"BR_NORESET"), 2, 0, 0);
        return TRUE;
      }
      storage_ = nullptr;
      if (!quillora::zip::zipHoldsFolder(quillora::os::nativeFileSystem(), archive, workspace() + L"\\doc_edit\\")) {
        quillora::logError(QX_HERE, "Main", "note reset refused: the notes changed since the backup");
        openNoteStorage();
        showAdviceBox(backupText(L"BR_NORESET"), 2, 0, 0);
        return TRUE;
      }
      const std::wstring folder = std::wstring(workspace().GetString()) + L"\\doc_edit\\";
      WIN32_FIND_DATAW found;
      const HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
      if (search != INVALID_HANDLE_VALUE) {
        do {
          if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileW((folder + found.cFileName).c_str());
        } while (FindNextFileW(search, &found));
        FindClose(search);
      }
      showAdviceBox(backupText(L"BR_BKUPD"), 1, 0, 0);
      openNoteStorage();
      return TRUE;
    }
    case kStartStopRecording: {
      quillora::logInfo(QX_HERE, "MAIN", "COMMAND Start,Stop Recorder");
      if (const int32_t id = getScreenRecorder(nullptr)) {
        main::controlRecorder(id, 2);
        return TRUE;
      }
      screens::MonitorInfo monitor;
      if (getRecordingState() < kRecordingBit && currentMonitor(monitor)) {
        const CString path = makeRecordingFileName();
        const int32_t id = main::startRecorder(monitor.rect.left, monitor.rect.top, monitor.rect.right - monitor.rect.left,
                                         monitor.rect.bottom - monitor.rect.top, path.GetString());
        if (screens::ScreenTable::Record* record = table_.currentRecord()) record->recorderId = id;
      }
      return TRUE;
    }
    case kPauseResumeRecording:
      quillora::logInfo(QX_HERE, "MAIN", "COMMAND Pause,Resume Recorder");
      if (const int32_t id = getScreenRecorder(nullptr)) main::controlRecorder(id, (recorderState_ & kPausedBit) ? 0 : 1);
      return TRUE;
    default:
      return FALSE;
  }
}

void CMainWnd::backupOrRestoreNotes(BOOL backup, const CString& archivePath, std::atomic<int32_t>* progress) {
  storage_ = nullptr;
  const CString folder = workspace();
  if (backup) {
    const CString records = folder + L"\\doc_edit\\";
    // An archive that does not read back whole is no backup: the user is not asked to
    // delete the notes on its strength, and an older file of that name stays.
    const bool whole =
        quillora::zip::verifiedZipFolder(quillora::os::nativeFileSystem(), records, archivePath, progress) == 1;
    if (!whole) {
      openNoteStorage();
      showAdviceBox(withCode(backupText(L"BR_BKUPERR"), 1), 2, 0, 0);
      return;
    }
    // Named whole: the user may not remember where the save dialog put it.
    CString saved = backupText(L"BR_BKUPSAVED");
    saved.Replace(CString(L"$FILE$"), archivePath);
    showAdviceBox(saved, 1, 0, 0);
    armNoteReset(archivePath);
    showConfirmBox(backupText(L"BR_BKUPQ"), kInitializeDatabase, 0);
    openNoteStorage();
    return;
  }
  const int32_t code = parts_.extractNotes ? parts_.extractNotes(progress, archivePath, folder)
                                           : extractNoteDatabase(progress, archivePath, folder);
  openNoteStorage();
  if (code != 0) {
    showAdviceBox(withCode(backupText(L"BR_RSTRERR"), code), 2, 0, 0);
    return;
  }
  showAdviceBox(backupText(L"BR_RSTROK"), 1, 0, 0);
  setPendingNoteDatabase(CString());
}

void CMainWnd::askToRestoreFrom(const CString& archivePath) {
  restoreSource_ = archivePath;
  restoreAsked_ = true;
  showConfirmBox(backupText(L"BR_RSTRQ"), kKeepRestoring, kCancelDatabase);
}

void CMainWnd::showAdvice(const CString& text, int32_t kind, int32_t duration, int32_t delay) {
  showAdviceBox(text, kind, duration, delay);
}

void CMainWnd::armNoteReset(const CString& verifiedArchive) {
  quillora::logInfo(QX_HERE, "Main", "note reset armed by a verified backup");
  resetArchive_ = verifiedArchive;
}

BOOL CMainWnd::remoteBackupOrRestoreNotes(BOOL backup, const CString& archivePath, std::atomic<int32_t>* progress,
                                          HWND progressWindow) {
  storage_ = nullptr;
  const CString folder = workspace();
  SharedInterface* host = getHost();
  if (backup) {
    const CString records = folder + L"\\doc_edit\\";
    // As for a backup of the user's own: only an archive that reads back whole goes out.
    const bool whole =
        quillora::zip::verifiedZipFolder(quillora::os::nativeFileSystem(), records, archivePath, progress) == 1;
    if (!whole) {
      openNoteStorage();
      if (host) host->remote(3, 1);
      return FALSE;
    }
    // Window handles hold 32 significant bits, the host's value is an int.
    if (host) host->remote(10, archivePath.GetString(), static_cast<int32_t>(reinterpret_cast<intptr_t>(progressWindow)));
    openNoteStorage();
    return TRUE;
  }
  const int32_t code = parts_.extractNotes ? parts_.extractNotes(progress, archivePath, folder)
                                           : extractNoteDatabase(progress, archivePath, folder);
  if (code != 0) {
    showAdviceBox(withCode(backupText(L"BR_RSTRERR"), code), 2, 0, 0);
  } else {
    showAdviceBox(backupText(L"BR_RSTROK"), 1, 0, 0);
  }
  setPendingNoteDatabase(CString());
  // A record names the file: only the server's own upload is deleted, never a file of the
  // user's that a record happened to name.
  wchar_t temporary[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathW(MAX_PATH + 1, temporary);
  if (length > 0 && length <= MAX_PATH && dialogs::isTransferFile(archivePath, CString(temporary))) {
    DeleteFileW(archivePath.GetString());
  }
  openNoteStorage();
  return code == 0 ? TRUE : FALSE;
}

dialogs::DRemoteDatabaseSync* CMainWnd::awaitingRemoteRestore() {
  if (!popup_ || popup_->kind() != dialogs::DRemoteDatabaseSync::kKind) return nullptr;
  auto* remote = dynamic_cast<dialogs::DRemoteDatabaseSync*>(popup_);
  return remote && remote->awaitingAnswer() && remote->receivedFile() == restoreSource_ ? remote : nullptr;
}

void CMainWnd::remoteTransferEnded() {
  if (SharedInterface* host = getHost()) host->remote(11);
}

}  // namespace main
