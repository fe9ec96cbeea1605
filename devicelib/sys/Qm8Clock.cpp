/*
 * Supplies one process-wide clock on std::steady_clock, so changes to the system time don't
 * disturb intervals; only differences between NowMs values mean anything, since the starting point
 * is unspecified.
 */
#include "devicelib/sys/Qm8Clock.h"

#include <chrono>
#include <thread>

namespace qm8_hid_library {

namespace {
class SteadyClock : public Qm8Clock {
 public:
  uint64_t NowMs() override {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
  }
  void Pause(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};
}  // namespace

Qm8Clock& SystemClock() {
  static SteadyClock clock;
  return clock;
}

}  // namespace qm8_hid_library
