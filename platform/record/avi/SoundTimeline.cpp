/*
 * Turns byte counts into durations and chains samples through lastEnd_.
 */
#include "platform/record/avi/SoundTimeline.h"

#include <algorithm>

namespace quillora::avi {

SoundTimes SoundTimeline::stamp(uint32_t bytes, uint32_t bytesPerSecond, int64_t now) {
  // 1920 bytes at 192000 a second last 100000 units; the product needs 64 bits.
  const int64_t duration = bytesPerSecond == 0 ? 0 : static_cast<int64_t>(uint64_t{bytes} * 10000000u / bytesPerSecond);
  SoundTimes times;
  // Tested first, so a restart outranks a discontinuity and may start before lastEnd_.
  if (restart_) {
    times.start = now - duration;
  } else if (discontinuity_) {
    times.start = std::max(lastEnd_, now - duration);
  } else {
    times.start = lastEnd_;
  }
  times.end = times.start + duration;
  times.discontinuity = discontinuity_ || restart_;
  lastEnd_ = times.end;
  discontinuity_ = false;
  restart_ = false;
  return times;
}

}  // namespace quillora::avi
