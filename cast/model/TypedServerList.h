// The rows of the cast dialog's typed-address list without a window: an entry row on top
// (E high) and the remembered addresses below it (R high each), scrolled by dragging
// beyond R / 2 or by the wheel. The first click on a row selects it and makes its address
// the list's text; a second click at the row's end (the delete box) removes it from the
// rows and the profile. A click on the entry row opens the editor, whose text becomes
// the list's text as it is typed; Esc brings the earlier typed text back.
#pragma once

#include <vector>

#include "classlib/CProfile.h"
#include "classlib/CString.h"

namespace quillora::cast {

class TypedServerList {
 public:
  static constexpr int kNothing = -2;
  static constexpr int kEntryRow = -1;

  enum class Click { kDragged, kNone, kSelected, kRemoved, kEntry };

  // Loads the remembered addresses once; profile not owned, outlives the list.
  explicit TypedServerList(CProfile& profile);

  // The sizes of a draw: the row and entry-row heights and the list's height; the scroll
  // range follows and the offset is kept within it.
  void layout(int rowHeight, int entryHeight, int height);

  void press(int x, int y);
  // True while dragging (the offset may have changed).
  bool move(int x, int y);
  // A release at (x, y) in a list w wide.
  Click release(int x, int y, int w);
  void wheel(int delta);

  // The editor's text as typed, committed (Enter or leaving it) and cancelled (Esc).
  void edited(const CString& text);
  void committed(const CString& text);
  void cancelled();

  // The deleted row's click cleared the dialog's pick; the other list took it.
  void setSelectionActive(bool on) { active_ = on; }

  const std::vector<CString>& rows() const { return rows_; }
  int scroll() const { return scroll_; }
  int maxScroll() const { return maxScroll_; }
  int selection() const { return selection_; }
  bool selectionActive() const { return active_; }
  bool dragging() const { return dragging_; }
  // How many releases came so far, drags included.
  int releases() const { return releases_; }
  // The address to connect to.
  const CString& text() const { return text_; }
  // The entry row's text.
  const CString& typed() const { return typed_; }

 private:
  void clamp();

  CProfile& profile_;
  std::vector<CString> rows_;
  int scroll_ = 0;
  int maxScroll_ = 0;
  int rowHeight_ = 16;
  int entryHeight_ = 16;
  int selection_ = kNothing;
  bool active_ = false;
  int pressX_ = 0;
  int pressY_ = 0;
  int pressScroll_ = 0;
  bool dragging_ = false;
  int releases_ = 0;
  CString text_;
  CString typed_;
};

}  // namespace quillora::cast
