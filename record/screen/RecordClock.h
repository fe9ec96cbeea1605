// The capture thread's clock: the performance counter in the product, a scripted counter
// in tests (sample times, pauses and the state word's seconds then follow the script).
#pragma once

#include <cstdint>
#include <memory>

namespace quillora::record {

class RecordClock {
 public:
  virtual ~RecordClock() = default;
  virtual int64_t frequency() = 0;
  virtual int64_t now() = 0;
  // Returns once the counter reached until (at once when it has).
  virtual void sleepUntil(int64_t until) = 0;
};

std::shared_ptr<RecordClock> performanceCounterClock();

}  // namespace quillora::record
