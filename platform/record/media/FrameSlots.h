// The frame slots of a screen recording: slot n of `fps` a second starts n / fps s after
// the recording's time 0 (the counter value `start`). The capture loop waits for the next
// slot, takes the slot its copy starts in, and stamps the frame with that slot's start:
// frame times lie on the rate's grid and follow each other by whole slots, whatever the
// copy costs. A copy that starts a slot or more late takes the slot it starts in; the
// slots it passed are dropped frames and counted.
#pragma once

#include <cstdint>

namespace quillora::media {

class FrameSlots {
 public:
  // frequency: counter ticks a second; fps: slots a second (0 counts as 1).
  FrameSlots(uint64_t frequency, uint32_t fps);

  // The counter value at which the next slot starts, for time 0 at start.
  int64_t due(int64_t start) const;
  // A frame whose copy starts at counter value now (time 0 at start): its slot, the next
  // one at the earliest (a clock that went back, or a start moved by a resume, never
  // gives a slot twice).
  uint64_t take(int64_t now, int64_t start);

  // The time of slot n in 100-ns units, rounded up so that its 90 kHz ticks are whole
  // multiples of the slot (3,000 ticks at 30 fps), as a file's nominal rate needs.
  int64_t time(uint64_t slot) const;
  // Counter ticks from time 0 to slot n's start, rounded up (the recorded span at that
  // frame).
  int64_t ticks(uint64_t slot) const;
  // One slot in counter ticks, rounded up.
  int64_t slotTicks() const;

  // Slots passed without a frame since the first slot taken.
  uint64_t missed() const { return missed_; }
  // Slots taken so far.
  uint64_t taken() const { return taken_; }

 private:
  uint64_t frequency_;
  uint32_t fps_;
  uint64_t next_ = 0;  // the earliest slot the next frame may take
  uint64_t taken_ = 0;
  uint64_t missed_ = 0;
};

}  // namespace quillora::media
