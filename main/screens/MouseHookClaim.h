// Which presses the quick launchers take over, decided on the hook thread from a locked
// copy of the two bars' rectangles; everything else about a press happens on the UI
// thread, to which the hook thread posts it.
#pragma once

#include <cstdint>

#include "main/screens/ScreenTable.h"
#include "os/Mutex.h"
#include "os/ThreadAnnotations.h"

namespace main {
namespace screens {

class MouseHookClaim {
 public:
  enum Side : int32_t { kNone = 0, kLeft = 1, kRight = 2 };

  struct Decision {
    bool claim;    // keep the press from every window
    bool post;     // hand (event, x, y) to the UI thread
    int32_t side;  // the launcher that has the press, kNone when none
  };

  // UI thread: the bars' rectangles; null for a bar without a window.
  void setBars(const ScreenRect* left, const ScreenRect* right);
  // Hook thread. Event 0 ends a press; 2, 5 and 8 are button downs.
  Decision onEvent(int32_t event, int32_t x, int32_t y);

 private:
  quillora::os::Mutex lock_;
  bool hasLeft_ GUARDED_BY(lock_) = false;
  bool hasRight_ GUARDED_BY(lock_) = false;
  ScreenRect left_ GUARDED_BY(lock_);
  ScreenRect right_ GUARDED_BY(lock_);
  int32_t hooking_ GUARDED_BY(lock_) = kNone;
};

}  // namespace screens
}  // namespace main
