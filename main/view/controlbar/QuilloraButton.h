// The logo button at the left end of the document bars. Only its face is here: the
// outline logo with the push button's ripple; the menu it opens is added with the menu.
// UI thread of the bar.
#pragma once

#include "classlib/wnd/CWnd.h"
#include "platform/view/controlbar/PushButton.h"

namespace main {
namespace view {
namespace controlbar {

class QuilloraButton : public quillora::view::controlbar::PushButton {
 public:
  static constexpr int32_t kLogoPicture = 1015;

  // bar, ownerWindow: not owned.
  QuilloraButton(quillora::view::controlbar::ControlBar* bar, CWnd* ownerWindow)
      : PushButton(bar, kLogoPicture, 0), ownerWindow_(ownerWindow) {}

  // Whether its menu is open; the menu is not built yet.
  bool popupOpen() const { return false; }
  void closePopup(uint32_t now) { (void)now; }
  CWnd* ownerWindow() const { return ownerWindow_; }

 private:
  CWnd* ownerWindow_;  // not owned
};

}  // namespace controlbar
}  // namespace view
}  // namespace main
