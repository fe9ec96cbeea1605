// Frame slots of a capture loop on the performance counter: at most `fps` frames a
// second reach the encoder, however fast the screen copy is. A late frame is taken at
// once and the slots start again from it, so a slow copy never brings a burst of frames
// to catch up.
#pragma once

#include <cstdint>

namespace quillora::media {

class FramePacing {
 public:
  // frequency: counter ticks a second (> 0); fps > 0.
  FramePacing(uint64_t frequency, uint32_t fps);

  // The counter value the next frame waits for; 0 (no wait) before the first frame and
  // after restart().
  int64_t due() const;
  // A frame was taken at counter value now.
  void taken(int64_t now);
  // The next frame is taken at once (after a pause).
  void restart();
  // One slot in counter ticks, rounded up.
  int64_t slotTicks() const;

 private:
  uint64_t frequency_;
  uint32_t fps_;
  bool started_ = false;
  int64_t base_ = 0;    // the counter value of slot 0
  uint64_t slot_ = 0;   // the slot of the last frame
};

}  // namespace quillora::media
