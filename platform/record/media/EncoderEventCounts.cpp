#include "platform/record/media/EncoderEventCounts.h"

namespace quillora::media {

EncoderEventCounts::Signal EncoderEventCounts::onEvent(uint32_t type) {
  switch (type) {
    case kNeedInput:
      needInput_.fetch_add(1);
      return Signal::kWork;
    case kHaveOutput:
      haveOutput_.fetch_add(1);
      return Signal::kWork;
    case kDrainComplete:
      return Signal::kDrain;
    default:
      return Signal::kNone;
  }
}

bool EncoderEventCounts::takeOne(std::atomic<uint32_t>& count) {
  uint32_t now = count.load();
  while (now > 0) {
    if (count.compare_exchange_weak(now, now - 1)) return true;
  }
  return false;
}

ServedWork serveEncoderWork(EncoderEventCounts& counts, const std::function<bool()>& feed,
                            const std::function<void()>& collect) {
  ServedWork served;
  // Outputs before each input: an encoder with a full output side may refuse the next
  // input, and need-input requests that keep arriving while inputs are fed must not hold
  // the outputs back.
  for (;;) {
    while (counts.takeHaveOutput()) {
      collect();
      ++served.outputs;
    }
    if (counts.needInput() == 0 || !feed()) break;
    counts.takeNeedInput();
    ++served.inputs;
  }
  return served;
}

}  // namespace quillora::media
