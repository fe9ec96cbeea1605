#pragma once
// Milliseconds for the time limits of the device library, behind an interface so that a
// test can let time pass without waiting for it.
#include <cstdint>

namespace qm8_hid_library {

class Qm8Clock {
 public:
  virtual ~Qm8Clock() = default;
  virtual uint64_t NowMs() = 0;
  // Gives the processor away between two polls.
  virtual void Pause(uint32_t ms) = 0;
};

// The machine's monotonic clock.
Qm8Clock& SystemClock();

}  // namespace qm8_hid_library
