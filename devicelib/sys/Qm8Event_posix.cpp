/*
 * Builds the auto-reset event from a flag, a mutex and a condition variable: Set raises the flag
 * and wakes one waiter, and the Wait that sees it clears it under the same lock.
 */
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "devicelib/sys/Qm8Event.h"

namespace qm8_hid_library {

namespace {
struct EventState {
  std::mutex lock;
  std::condition_variable changed;
  bool set = false;
};
}  // namespace

Qm8Event::Qm8Event() : impl_(new EventState) {}
Qm8Event::~Qm8Event() { delete static_cast<EventState*>(impl_); }

void Qm8Event::Set() {
  auto* s = static_cast<EventState*>(impl_);
  {
    std::lock_guard<std::mutex> hold(s->lock);
    s->set = true;
  }
  s->changed.notify_one();
}

// No message queue natively: the flag only matters on Windows.
bool Qm8Event::Wait(uint32_t ms, bool) {
  auto* s = static_cast<EventState*>(impl_);
  std::unique_lock<std::mutex> hold(s->lock);
  // The flag is tested before sleeping, so an earlier Set is not lost, and a spurious wake keeps
  // waiting. Two Sets before one Wait count as one.
  if (!s->changed.wait_for(hold, std::chrono::milliseconds(ms), [s] { return s->set; })) return false;
  s->set = false;
  return true;
}

}  // namespace qm8_hid_library
