#include "platform/record/media/FramePacing.h"

#include "platform/record/media/SampleTime.h"

namespace quillora::media {

FramePacing::FramePacing(uint64_t frequency, uint32_t fps) : frequency_(frequency ? frequency : 1), fps_(fps ? fps : 1) {}

int64_t FramePacing::slotTicks() const {
  return static_cast<int64_t>((frequency_ + fps_ - 1) / fps_);
}

int64_t FramePacing::due() const {
  if (!started_) return 0;
  // From the whole slot count, so the slots of 1/30 s do not drift.
  const auto offset = mulDiv(slot_ + 1, frequency_, fps_);
  return base_ + static_cast<int64_t>(offset.value_or(0));
}

void FramePacing::taken(int64_t now) {
  if (started_) {
    const int64_t next = due();
    // Within its slot: the next slot follows. Later than a whole slot: start again here.
    if (now < next + slotTicks()) {
      ++slot_;
      return;
    }
  }
  started_ = true;
  base_ = now;
  slot_ = 0;
}

void FramePacing::restart() { started_ = false; }

}  // namespace quillora::media
