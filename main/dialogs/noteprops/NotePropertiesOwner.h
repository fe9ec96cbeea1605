// What the note properties window needs of the board, so that it knows neither the main
// window nor the host, and a test can drive it against a small owner of its own. UI
// thread only.
#pragma once

#include <cstdint>

#include "classlib/CString.h"

namespace main {
namespace noteinfor {

class NotePropertiesOwner {
 public:
  // The host's notify operations of this window.
  static constexpr int32_t kNotifyBackgroundFolder = 4;  // no argument
  static constexpr int32_t kNotifyNoteBackground = 21;   // the picture's path

  // The page colour changed in the profile: every screen's views repaint.
  virtual void updateViewGroups() = 0;
  // The host's notify operation with its text (null for none).
  virtual void notifyHost(int32_t code, const wchar_t* text) = 0;
  // A notice of the advice window (kind 1 information, 2 warning) for duration ms.
  virtual void showAdvice(const CString& text, int32_t kind, int32_t duration) = 0;
  // Shows the folder to the user (the shell's "open").
  virtual void openFolder(const CString& folder) = 0;

 protected:
  ~NotePropertiesOwner() = default;
};

}  // namespace noteinfor
}  // namespace main
