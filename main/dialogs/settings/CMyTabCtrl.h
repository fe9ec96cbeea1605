// The owner-drawn tab strip of the settings window (and of the note-properties and
// remote settings windows): the strip above the display area erased with three quarters
// of the button face, each tab's text black and centred, the selected tab on the button
// face with its text centred vertically, the others with theirs at the bottom. UI thread.
#pragma once

#include "classlib/wnd/CTabCtrl.h"

namespace main::setting {

class CMyTabCtrl : public CTabCtrl {
  DECLARE_DYNAMIC(CMyTabCtrl)

 public:
  void DrawItem(LPDRAWITEMSTRUCT item) override;

 protected:
  BOOL OnEraseBkgnd(CDC* dc);

  DECLARE_MESSAGE_MAP()
};

}  // namespace main::setting
