/*
 * Decides for each mouse event whether a bar keeps it, holding one lock for the whole decision. A
 * button down inside a bar sets hooking_, and that side then owns the events until event 0 clears
 * it, wherever the pointer goes.
 */
#include "main/screens/MouseHookClaim.h"

namespace main {
namespace screens {

void MouseHookClaim::setBars(const ScreenRect* left, const ScreenRect* right) {
  quillora::os::MutexLock hold(lock_);
  hasLeft_ = left != nullptr;
  hasRight_ = right != nullptr;
  if (left) left_ = *left;
  if (right) right_ = *right;
}

MouseHookClaim::Decision MouseHookClaim::onEvent(int32_t event, int32_t x, int32_t y) {
  quillora::os::MutexLock hold(lock_);
  if (event == 0) {
    const int32_t had = hooking_;
    hooking_ = kNone;
    return {false, had != kNone, had};
  }
  if (hooking_ != kNone) return {true, true, hooking_};
  // Reached only with no press held, so moves over a bar pass through unposted.
  if (event != 2 && event != 5 && event != 8) return {false, false, kNone};
  if (hasLeft_ && left_.contains(x, y)) {
    hooking_ = kLeft;
  } else if (hasRight_ && right_.contains(x, y)) {
    hooking_ = kRight;
  } else {
    return {false, true, kNone};
  }
  return {true, true, hooking_};
}

}  // namespace screens
}  // namespace main
