// The time stamps of a live video source on the graph's stream time (100 ns units).
// Frames asked for faster than real time are paced one frame duration apart (the source
// waits until its stream time reaches the last end); a late frame carries its real time
// while the pace line moves on by one frame.
#pragma once

#include <cstdint>

namespace quillora::avi {

struct FrameTimes {
  int64_t start = 0;
  int64_t end = 0;
};

class FramePacer {
 public:
  explicit FramePacer(int64_t frameDuration = 333333) : duration_(frameDuration) {}

  void setDuration(int64_t frameDuration) { duration_ = frameDuration; }
  int64_t duration() const { return duration_; }
  void reset() { lastEnd_ = 0; }
  int64_t lastEnd() const { return lastEnd_; }

  // True while a frame at now would come before its slot: wait, then stamp with waited.
  bool early(int64_t now) const { return now > 0 && now < lastEnd_; }
  // now: the stream time when the frame is taken (after the wait when it was early).
  FrameTimes stamp(int64_t now, bool waited);

 private:
  int64_t duration_;
  int64_t lastEnd_ = 0;
};

}  // namespace quillora::avi
