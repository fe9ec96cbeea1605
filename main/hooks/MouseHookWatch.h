// When the low-level mouse hook is put in again: Windows drops a hook that answers too
// slowly without telling, so after an hour without a mouse event the hook thread
// re-installs it. A tray click or a mode command asks for it within a second. Any thread.
#pragma once

#include <atomic>
#include <cstdint>

namespace main::hooks {

class MouseHookWatch {
 public:
  static constexpr uint32_t kSilenceMs = 3600000;
  // What a request sets the last event back by: past kSilenceMs by one second.
  static constexpr uint32_t kRequestBackMs = 3601000;

  // A mouse event (or a fresh install) at tick now.
  void noteEvent(uint32_t now) { lastEvent_.store(now, std::memory_order_relaxed); }
  // The next check re-installs.
  void requestReinstall(uint32_t now) { lastEvent_.store(now - kRequestBackMs, std::memory_order_relaxed); }
  // True when the hook is due to be re-installed at tick now (the ticks wrap).
  bool due(uint32_t now) const { return now - lastEvent_.load(std::memory_order_relaxed) >= kSilenceMs; }

 private:
  std::atomic<uint32_t> lastEvent_{0};
};

}  // namespace main::hooks
