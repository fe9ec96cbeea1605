#pragma once
// The device handle's 100-ms tick, on a thread of its own. Ticks follow a fixed grid from
// the start, so a slow tick does not push every later one back.
#include <atomic>
#include <cstdint>
#include <mutex>

#include "devicelib/sys/CQm8Thread.h"
#include "devicelib/sys/Qm8Event.h"

namespace qm8_hid_library {

class CQm8InstantModeTimer : public CQm8Thread {
 public:
  class ITimer {
   public:
    virtual void OnTimer() = 0;

   protected:
    ~ITimer() = default;
  };

  static constexpr uint32_t kIntervalMs = 100;

  explicit CQm8InstantModeTimer(ITimer& target) : target_(target) {}
  ~CQm8InstantModeTimer() override;

  // Starts the ticks afresh. On the timer's own thread it only restarts the grid.
  void StartTimer();
  // Ends the ticks and waits for a running tick; on the timer's own thread it only asks.
  void StopTimer();
  bool Running() const { return running_.load(); }

 protected:
  void ThreadBody() override;

 private:
  ITimer& target_;
  std::mutex lifeLock_;  // StartTimer and StopTimer come from several threads
  Qm8Event wake_;
  std::atomic<bool> regrid_{false};
  std::atomic<bool> running_{false};
};

}  // namespace qm8_hid_library
