/*
 * Reads time as raw performance-counter ticks and waits by sleeping in a loop, rereading the
 * counter after each sleep.
 */
#include "record/screen/RecordClock.h"

#include <windows.h>

namespace quillora::record {

namespace {

class PerformanceCounterClock : public RecordClock {
 public:
  int64_t frequency() override {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f.QuadPart;
  }
  int64_t now() override {
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    return c.QuadPart;
  }
  void sleepUntil(int64_t until) override {
    const int64_t f = frequency();
    for (;;) {
      const int64_t left = until - now();
      if (left <= 0) return;
      // Whole milliseconds, rounded down; the last part at 1 ms.
      const int64_t ms = left * 1000 / f;
      // Sleep(0) would spin, hence the 1 ms floor, which can overshoot slightly. At 10 MHz, 25,000
      // ticks left give Sleep(2), then Sleep(1).
      Sleep(ms > 1 ? static_cast<DWORD>(ms) : 1);
    }
  }
};

}  // namespace

std::shared_ptr<RecordClock> performanceCounterClock() { return std::make_shared<PerformanceCounterClock>(); }

}  // namespace quillora::record
