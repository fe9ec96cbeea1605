// What the board's dialogs need of the main window, so that a dialog knows neither the
// board nor its screens, and a test can drive one against the real main window or a
// small owner of its own. UI thread only.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>

#include "classlib/CString.h"
#include "platform/JObject.h"
#include "platform/dataspace/DirectBinaryIO.h"

namespace main {

class CommonDlg;

namespace dialogs {

class DialogOwner {
 public:
  virtual ~DialogOwner() = default;

  // A new edit channel of the note store; none while the store is let go or, without
  // force, while an editor holds it (the owner then tells the user).
  virtual quillora::JObject::Ptr<quillora::dataspace::DirectBinaryIO> getDirectBinaryIO(BOOL force) = 0;
  // Backs the notes up into the archive or restores them from it, the store let go
  // meanwhile; reports the result to the user itself. progress goes 0..100 and may be
  // read by another thread while this runs.
  virtual void backupOrRestoreNotes(BOOL backup, const CString& archivePath, std::atomic<int32_t>* progress) = 0;
  // Keeps the archive as the restore source and asks the user whether to replace the
  // notes with it; the Yes comes back as the owner's restore-now command.
  virtual void askToRestoreFrom(const CString& archivePath) = 0;
  // The archive the last restore question named.
  virtual CString restoreSource() = 0;
  // The folder whose "doc_edit", "doc_brief" and "extract" hold the notes (no trailing
  // backslash).
  virtual CString noteFolder() = 0;
  // A notice of the advice window (kind 1 information, 2 warning).
  virtual void showAdvice(const CString& text, int32_t kind, int32_t duration, int32_t delay) = 0;
  // The dialog's window is gone: the owner forgets it as its popup.
  virtual void popupDestroyed(CommonDlg* popup) = 0;
  // The folder of the last crop picture saved (ending in its backslash), empty before the
  // first; kept in memory only.
  virtual CString cropFolder() = 0;
  virtual void rememberCropFolder(const CString& folder) = 0;
};

}  // namespace dialogs
}  // namespace main
