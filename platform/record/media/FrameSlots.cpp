#include "platform/record/media/FrameSlots.h"

#include "platform/record/media/SampleTime.h"

namespace quillora::media {

FrameSlots::FrameSlots(uint64_t frequency, uint32_t fps) : frequency_(frequency ? frequency : 1), fps_(fps ? fps : 1) {}

int64_t FrameSlots::ticks(uint64_t slot) const {
  // Rounded up: at its start, a slot's own number comes back from take().
  const uint64_t whole = mulDiv(slot, frequency_, fps_).value_or(0);
  const bool exact = (slot % fps_) * (frequency_ % fps_) % fps_ == 0;
  return static_cast<int64_t>(exact ? whole : whole + 1);
}

int64_t FrameSlots::slotTicks() const { return static_cast<int64_t>((frequency_ + fps_ - 1) / fps_); }

int64_t FrameSlots::time(uint64_t slot) const {
  const uint64_t whole = mulDiv(slot, kTicksPerSecond100ns, fps_).value_or(0);
  // Up to the next 100 ns unless exact: the 90 kHz tick count then truncates to n x slot.
  const bool exact = (slot % fps_) * (kTicksPerSecond100ns % fps_) % fps_ == 0;
  return static_cast<int64_t>(exact ? whole : whole + 1);
}

int64_t FrameSlots::due(int64_t start) const { return start + ticks(next_); }

uint64_t FrameSlots::take(int64_t now, int64_t start) {
  uint64_t slot = next_;
  if (now > start) {
    // From the whole count: slots of 1/30 s do not drift.
    const uint64_t at = mulDiv(static_cast<uint64_t>(now - start), fps_, frequency_).value_or(next_);
    if (at > slot) slot = at;
  }
  if (taken_ > 0) missed_ += slot - next_;
  ++taken_;
  next_ = slot + 1;
  return slot;
}

}  // namespace quillora::media
