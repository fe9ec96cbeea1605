/*
 * Runs a worker thread that calls the target every kIntervalMs. Calls from other threads take
 * lifeLock_ and stop the old thread first; calls from inside a tick only set flags, as a thread
 * cannot wait for itself.
 */
#include "devicelib/handle/CQm8InstantModeTimer.h"

#include "devicelib/sys/Qm8Clock.h"

namespace qm8_hid_library {

CQm8InstantModeTimer::~CQm8InstantModeTimer() { StopTimer(); }

void CQm8InstantModeTimer::StartTimer() {
  if (OnOwnThread()) {
    regrid_.store(true);
    return;
  }
  std::lock_guard<std::mutex> hold(lifeLock_);
  RequestStop();
  wake_.Set();
  Stop();
  running_.store(true);
  Start(kTimeCritical);
}

void CQm8InstantModeTimer::StopTimer() {
  if (OnOwnThread()) {
    RequestStop();
    running_.store(false);
    return;
  }
  std::lock_guard<std::mutex> hold(lifeLock_);
  RequestStop();
  wake_.Set();
  Stop();
  running_.store(false);
}

void CQm8InstantModeTimer::ThreadBody() {
  Qm8Clock& clock = SystemClock();
  // With next at 100, a tick handled at 130 sets 200, but one handled at 350 sets 450.
  uint64_t next = clock.NowMs() + kIntervalMs;
  while (!StopRequested()) {
    const uint64_t now = clock.NowMs();
    if (now < next) {
      wake_.Wait(static_cast<uint32_t>(next - now));
      continue;
    }
    if (regrid_.exchange(false)) {
      next = now + kIntervalMs;
      continue;
    }
    // Far behind (a stalled tick): start a new grid rather than firing a burst.
    next = now - next >= kIntervalMs ? now + kIntervalMs : next + kIntervalMs;
    target_.OnTimer();
  }
}

}  // namespace qm8_hid_library
