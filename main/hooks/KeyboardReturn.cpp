#include "main/hooks/KeyboardReturn.h"

namespace main::hooks {

bool KeyboardReturn::look(uintptr_t front) {
  if (front != 0) {
    last_ = front;
    return false;
  }
  // None in front while the last one still is there: the user went to a program that is
  // not under Wine (or clicked the bare screen), and the keyboard is theirs.
  const bool gone = last_ != 0 && !exists_(last_);
  if (gone) last_ = 0;
  return gone;
}

}  // namespace main::hooks
