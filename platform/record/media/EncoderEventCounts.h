// What an asynchronous encoder's events leave for the capture thread: how many inputs it
// asked for and how many outputs it has, counted as the events arrive on a work-queue
// thread and taken back one by one by the capture thread. The signal that wakes the
// thread is auto-reset, so several events may share one wake: the counts, not the
// signal, say how much work waits.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

namespace quillora::media {

class EncoderEventCounts {
 public:
  // The encoder's event types that count (Media Foundation's METransform* values).
  static constexpr uint32_t kNeedInput = 601;
  static constexpr uint32_t kHaveOutput = 602;
  static constexpr uint32_t kDrainComplete = 603;

  // Which signal an event raises.
  enum class Signal { kNone, kWork, kDrain };

  // Counts one event; lock-free, so it may run on any thread.
  Signal onEvent(uint32_t type);

  // Takes one pending input or output; false when none is pending.
  bool takeNeedInput() { return takeOne(needInput_); }
  bool takeHaveOutput() { return takeOne(haveOutput_); }

  uint32_t needInput() const { return needInput_.load(); }
  uint32_t haveOutput() const { return haveOutput_.load(); }

 private:
  static bool takeOne(std::atomic<uint32_t>& count);

  std::atomic<uint32_t> needInput_{0};
  std::atomic<uint32_t> haveOutput_{0};
};

struct ServedWork {
  uint32_t inputs = 0;
  uint32_t outputs = 0;
};

// One wake of the capture thread, whatever woke it (a signal or a time-out): every
// pending input is fed, every pending output collected before each. feed returns false
// when it has nothing to give; that input stays pending for the next wake.
ServedWork serveEncoderWork(EncoderEventCounts& counts, const std::function<bool()>& feed,
                            const std::function<void()>& collect);

}  // namespace quillora::media
