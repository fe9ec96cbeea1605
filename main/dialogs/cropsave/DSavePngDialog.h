// The crop picture's save: the system's save dialog on a thread of its own, owned by a
// zero-size anchor window at the target screen's top-left, then the picture written
// whole. The board keeps this object as its current popup (kind 21); it has no window
// of its own.
//
// The thread owns what it works on, not this object: when the board deletes the popup
// (another one opens, or the board ends) the thread is only detached and its dialog
// closed through the anchor, and it writes nothing after. What the thread has for the
// owner (the folder to remember, a notice, its end) is posted to a message window of
// the UI thread, so the owner is only ever called there.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "classlib/CString.h"
#include "main/dialogs/CommonDlg.h"
#include "main/dialogs/DialogOwner.h"

namespace main {
namespace dialogs {

class DSavePngDialog : public CommonDlg {
 public:
  static constexpr int32_t kKind = 21;

  // UI thread: asks where to save the picture (the owner's remembered folder proposed) on
  // a new thread. Null, and no dialog, for an empty picture (traced) or when no thread
  // could be started.
  static DSavePngDialog* start(DialogOwner& owner, const std::vector<uint8_t>& picture, const RECT& screen);
  // Detaches the thread: its dialog closes as cancelled and nothing is written.
  ~DSavePngDialog() override;

  void moveToScreen(const RECT*) override {}
  void updateTexts() override {}

  // The anchor window while the dialog is shown, else null (tests).
  HWND anchorWindow() const;
  // Save threads not yet ended, detached ones included (tests wait for 0).
  static int32_t runningThreads();

  struct Job;

 private:
  DSavePngDialog(DialogOwner& owner, std::shared_ptr<Job> job);
  // The thread's whole work; it holds the job until it ends.
  static DWORD WINAPI threadProc(LPVOID parameter);
  static LRESULT CALLBACK returnProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  DialogOwner& owner_;
  std::shared_ptr<Job> job_;
  HWND returnWindow_ = nullptr;  // message-only, UI thread
};

}  // namespace dialogs
}  // namespace main
