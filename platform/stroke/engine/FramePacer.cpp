/*
 * Keeps at most one delayed message posted and runs the frame callback when it arrives.
 */
#include "platform/stroke/engine/FramePacer.h"

#include <memory>
#include <utility>

namespace quillora {
namespace stroke {

FramePacer::FramePacer(uint32_t periodMs, Frame frame)
    : periodMs_(periodMs > 0 ? periodMs : 1), frame_(std::move(frame)) {}

FramePacer::~FramePacer() = default;

uint32_t FramePacer::delayToNext(uint32_t now, uint32_t period) {
  if (period == 0) return 1;
  // With period 50, now 1000 waits a full 50 and now 1049 waits 1.
  return period - now % period;
}

bool FramePacer::schedule(uint32_t now) {
  if (armed_) return true;
  auto* message = new Message();
  if (!postDelayed(message, static_cast<int>(delayToNext(now, periodMs_)))) {
    delete message;
    return false;
  }
  armed_ = true;
  return true;
}

void FramePacer::handleMessage(Message* message) {
  std::unique_ptr<Message> owned(message);
  // Cleared before the callback, because schedule called inside it would otherwise return without
  // posting.
  armed_ = false;
  if (frame_) frame_();
}

}  // namespace stroke
}  // namespace quillora
