/*
 * Stamps video frames; lastEnd_ carries the pace from call to call.
 */
#include "platform/record/avi/FramePacer.h"

namespace quillora::avi {

FrameTimes FramePacer::stamp(int64_t now, bool waited) {
  FrameTimes times;
  times.start = now;
  if (waited) {
    times.end = lastEnd_ + duration_;
    lastEnd_ = times.end;
  } else if (now > lastEnd_ - duration_) {
    times.end = now + duration_;
    lastEnd_ += duration_;
  } else {
    // With now 0 and lastEnd_ 333333, both ends become 166666.
    times.end = now + duration_ / 2;
    lastEnd_ = times.end;
  }
  if (lastEnd_ < 0) lastEnd_ = 0;
  return times;
}

}  // namespace quillora::avi
