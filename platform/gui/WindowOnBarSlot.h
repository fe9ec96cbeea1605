// Where a tool bar keeps the one window opened over it (note properties, remote
// settings, the touch size setting): the bar holds at most one; a new one closes the
// old one, and a window that goes clears the slot when the slot still holds it. UI
// thread.
#pragma once

namespace quillora::gui {

// A window opened over a bar, as the bar sees it.
class WindowOnBar {
 public:
  // Closes the window; nothing when it has no window any more.
  virtual void close() = 0;

 protected:
  virtual ~WindowOnBar() = default;
};

class WindowOnBarSlot {
 public:
  WindowOnBar* get() const { return held_; }
  // Holds window (null: none); the one held before, when another, is closed first.
  void set(WindowOnBar* window);
  // Forgets window when it is the one held; another held window stays.
  void release(WindowOnBar* window);

 private:
  WindowOnBar* held_ = nullptr;  // not owned: the window deletes itself when it goes
};

}  // namespace quillora::gui
