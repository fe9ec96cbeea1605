// The note database window ("Note Database"): Backup and Restore, one above the other.
// Backup asks where to save (the save dialog again when the user refuses to replace a
// file), Restore asks for an archive and then the owner's question; the work itself is
// the owner's, while the progress overlay covers this window. The window never touches
// the note files itself.
//
// While open it holds a locked edit channel of the note store (other editors are told
// the store is in use) and gives it back before the work starts. It closes itself after
// a backup, after the restore question and after a restore; the user closes it from its
// caption while no overlay shows. The owner keeps it as its one popup and may delete it;
// a window closed by itself deletes its object. UI thread only.
#pragma once

#include <windows.h>
// OPENFILENAMEW, which the lean windows.h leaves out.
#include <commdlg.h>

#include <functional>
#include <memory>

#include "classlib/CString.h"
#include "main/dialogs/CommonDlg.h"
#include "main/dialogs/DialogOwner.h"
#include "main/dialogs/notedatabase/BackupNaming.h"
#include "main/dialogs/notedatabase/DatabaseButton.h"
#include "main/dialogs/notedatabase/ProgressWnd.h"
#include "platform/JObject.h"
#include "platform/archive/QuilloraArchive.h"
#include "platform_windows/gui/CQuilloraWindow.h"

namespace main {
namespace dialogs {

class DQuilloraDatabase : public platform_windows::CQuilloraWindow,
                          public CommonDlg,
                          public quillora::document::QuilloraArchive::Notify {
 public:
  static constexpr int32_t kKind = 31;
  static constexpr UINT kBackupCommand = 3000;
  static constexpr UINT kRestoreCommand = 3001;
  static constexpr UINT kIconPicture = 1118;
  static constexpr UINT kBackupPicture = 1119;
  static constexpr UINT kRestorePicture = 1120;
  static constexpr int kWidth = 250;
  static constexpr int kHeight = 150;

  DQuilloraDatabase();
  ~DQuilloraDatabase() override;

  // Makes the window on screen (null: the primary monitor's work area). With restoreNow
  // it restores at once from the owner's restore source and closes. TRUE: the window is
  // open and the caller keeps the object; FALSE: the object is gone (restored, or no
  // window could be made).
  BOOL create(DialogOwner* owner, BOOL restoreNow, const RECT* screen);

  // Destroys the window, which deletes the object.
  void close() override;

  // CommonDlg
  void moveToScreen(const RECT* screen) override;
  void updateTexts() override;

  // QuilloraArchive::Notify: the window only holds the lock; nothing is shown.
  int onDocumentChanged(int change, const void* data) override;

  // QuilloraGUIWin
  void updateDpi() override;
  COLORREF getBackgroundColor() override;
  void paintClient(CDC* dc, RECT content) override;

  // The local time a new backup is named after; the system's unless set (tests).
  std::function<LocalTime()> localTime;
  // Called with the overlay when it appears, before the work starts (tests).
  std::function<void(ProgressWnd&)> onOverlay;

  bool holdsEditChannel() const { return archive_ != nullptr; }
  bool working() const { return working_; }
  const RECT& screenRect() const { return screen_; }
  DatabaseButton& backupButton() { return backup_; }
  DatabaseButton& restoreButton() { return restore_; }
  ProgressWnd& overlay() { return progress_; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;

 private:
  void onCreate();
  void onBackup();
  void onRestore();
  // The overlay over the window, the edit channel given back, the owner's work, close.
  void work(BOOL backup, const CString& path);
  void releaseArchive();
  // A notice when the window refuses the path; whether it did.
  bool refused(const CString& path);
  OPENFILENAMEW fileRequest(wchar_t* buffer, const CString& filter, const CString& defaultExt);

  DialogOwner* owner_ = nullptr;  // not owned
  quillora::JObject::Ptr<quillora::document::QuilloraArchive> archive_;
  DatabaseButton backup_{kBackupPicture};
  DatabaseButton restore_{kRestorePicture};
  ProgressWnd progress_;
  RECT screen_ = {0, 0, 0, 0};
  bool working_ = false;
  bool deleting_ = false;  // the destructor runs: the window's end does not delete again
  // False once the object is deleted: the owner's calls may let the board delete its popup
  // (a message sent to the main window meanwhile), after which nothing of it is touched.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace dialogs
}  // namespace main
