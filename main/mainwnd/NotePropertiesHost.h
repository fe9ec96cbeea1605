// The board's side of the note properties window: the views of every screen repaint,
// the host's notify operations, the advice window's notices and the shell's folder
// window. It holds nothing: it reaches the board's one main window and host as it is
// asked, so a window that outlives them asks nothing of a board that is gone. UI thread.
#pragma once

#include "main/dialogs/noteprops/NotePropertiesOwner.h"

namespace main {

class NotePropertiesHost : public noteinfor::NotePropertiesOwner {
 public:
  // The one the board's windows are given.
  static NotePropertiesHost& board();

  void updateViewGroups() override;
  void notifyHost(int32_t code, const wchar_t* text) override;
  void showAdvice(const CString& text, int32_t kind, int32_t duration) override;
  void openFolder(const CString& folder) override;

 protected:
  ~NotePropertiesHost() = default;
};

}  // namespace main
