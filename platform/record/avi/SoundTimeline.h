// The time stamps of a live sound source on the graph's stream time (100 ns units):
// samples follow each other without gaps; after a discontinuity (a lost packet, a pause)
// the next sample is anchored again at the stream time, never before the last end; after
// a restart it ends at the stream time.
#pragma once

#include <cstdint>

namespace quillora::avi {

struct SoundTimes {
  int64_t start = 0;
  int64_t end = 0;
  bool discontinuity = false;
};

class SoundTimeline {
 public:
  void markDiscontinuity() { discontinuity_ = true; }
  void markRestart() { restart_ = true; }
  bool restartPending() const { return restart_; }
  int64_t lastEnd() const { return lastEnd_; }

  // A sample of bytes at bytesPerSecond, taken at stream time now; clears both marks.
  SoundTimes stamp(uint32_t bytes, uint32_t bytesPerSecond, int64_t now);

 private:
  int64_t lastEnd_ = 0;
  bool discontinuity_ = true;
  bool restart_ = true;
};

}  // namespace quillora::avi
