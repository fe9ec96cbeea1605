// When the keyboard goes back to the board: the window that had it went, and no window
// took it over. Windows gives it to another window then; Wine, without a window manager
// that does it, leaves the X server's keyboard on its root window, where no key reaches
// a program under Wine, nor the board's keyboard hook, until a click into one of its
// windows. Decided from a look at the window in front a few times a second. Portable:
// windows are plain numbers here. One thread.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

namespace main::hooks {

class KeyboardReturn {
 public:
  // exists: whether a window seen in front before still exists.
  explicit KeyboardReturn(std::function<bool(uintptr_t window)> exists) : exists_(std::move(exists)) {}

  // One look: the window in front now (0: none; the desktop window counts as none, and so
  // does the board's own window that holds the keyboard for it). True: the window last
  // seen in front is gone and none is in front, so the board takes the keyboard now.
  bool look(uintptr_t front);

 private:
  std::function<bool(uintptr_t)> exists_;
  uintptr_t last_ = 0;  // the window last seen in front
};

}  // namespace main::hooks
