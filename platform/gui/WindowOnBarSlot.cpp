#include "platform/gui/WindowOnBarSlot.h"

namespace quillora::gui {

void WindowOnBarSlot::set(WindowOnBar* window) {
  if (window == held_) return;
  // Closing may end the old window at once, which releases it here.
  if (WindowOnBar* old = held_) old->close();
  held_ = window;
}

void WindowOnBarSlot::release(WindowOnBar* window) {
  if (window && window == held_) held_ = nullptr;
}

}  // namespace quillora::gui
