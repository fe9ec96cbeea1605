/*
 * Turns os::tickCount into a Clock, one shared instance created on the first system() call.
 */
#include "platform/net/Clock.h"

#include "os/TickCount.h"

namespace quillora::net {
namespace {

class SystemClock : public Clock {
 public:
  uint32_t now() override { return os::tickCount(); }
};

}  // namespace

Clock& Clock::system() {
  static SystemClock clock;
  return clock;
}

}  // namespace quillora::net
