// The hover intensity (0 to 100) of one caption button: it rises to 100 while the
// pointer is over the button and falls back to 0 when it leaves, each in 100 ms, and
// starts from the previous end value, not from a value shown part-way.
#pragma once

#include <cstdint>

namespace quillora::gui {

class CaptionHighlight {
 public:
  // Starts a rise to 100 (the caller asks `rising` first).
  void rise(uint32_t now);
  // Starts a fall to 0 unless it is at or falling to 0 already.
  void fall(uint32_t now);
  // Recomputes the value shown at now and ends a rise or fall that has run its time;
  // true when the value changed.
  bool step(uint32_t now);

  bool rising() const { return rate_ == 1.0f; }
  // No rise or fall runs (a finished one counts only after the step that ends it).
  bool settled() const { return rate_ == 0.0f; }
  int32_t target() const { return target_; }
  // The value of the last step, which the caption draws.
  int32_t current() const { return current_; }

 private:
  float rate_ = 0.0f;  // per ms: +1 rising, -1 falling, 0 settled
  uint32_t end_ = 0;   // tick at which the running rise or fall reaches target_
  int32_t target_ = 0;
  int32_t current_ = 0;
};

}  // namespace quillora::gui
