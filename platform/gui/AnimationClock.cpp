/*
 * Supplies one shared clock that reads os::tickCount, built on the first call of system.
 */
#include "platform/gui/AnimationClock.h"

#include "os/TickCount.h"

namespace quillora::gui {

namespace {

class SystemClock : public AnimationClock {
 public:
  uint32_t now() override { return os::tickCount(); }
};

}  // namespace

AnimationClock& AnimationClock::system() {
  static SystemClock clock;
  return clock;
}

}  // namespace quillora::gui
