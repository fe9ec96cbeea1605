#pragma once
// An auto-reset event for the device library's waits: a waiter sleeps in short slices
// until it is set, instead of polling. On Windows a waiter on a thread with windows may
// also wake for a message sent to it, so the thread's owner can handle it between slices.
#include <cstdint>

namespace qm8_hid_library {

class Qm8Event {
 public:
  Qm8Event();
  ~Qm8Event();
  Qm8Event(const Qm8Event&) = delete;
  Qm8Event& operator=(const Qm8Event&) = delete;

  void Set();
  // True when the event was set (and is now clear again); false after ms without it, or
  // on Windows when a message arrived for this thread (with messages true).
  bool Wait(uint32_t ms, bool messages = false);

 private:
  void* impl_;
};

}  // namespace qm8_hid_library
