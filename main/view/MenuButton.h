// A button of the split mode's menu bar: the bars' push button (ripple, picture, click
// sends its action code) bound to the menu bar. UI thread of the menu bar.
#pragma once

#include <cstdint>

#include "platform/view/controlbar/PushButton.h"

namespace main {
namespace view {

class MenuButton : public quillora::view::controlbar::PushButton {
 public:
  // owner: the menu bar, not owned. imageId 0: no picture.
  MenuButton(quillora::view::controlbar::ControlBar* owner, int32_t imageId, int32_t actionCode)
      : PushButton(owner, imageId, actionCode), actionCode_(actionCode) {}

  int32_t actionCode() const { return actionCode_; }

 private:
  const int32_t actionCode_;
};

}  // namespace view
}  // namespace main
