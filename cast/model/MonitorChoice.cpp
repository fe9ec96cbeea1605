/*
 * Masks the stored bits down to the monitors present, falls back to the primary one, and turns the
 * chosen bits into centre points.
 */
#include "cast/model/MonitorChoice.h"

namespace quillora::cast {

namespace {

// Shifting a 32-bit value by 32 is undefined, so 32 or more monitors get the full mask directly.
// Three monitors give 7.
uint32_t existingBits(size_t n) { return n >= 32 ? 0xFFFFFFFFu : ((1u << n) - 1u); }

}  // namespace

uint64_t chosenMonitors(const std::vector<ClientMonitor>& monitors, uint32_t stored) {
  // Bits of absent monitors drop out first: a stored 8 with two monitors becomes 0 and leads to
  // the primary default.
  const uint32_t chosen = stored & existingBits(monitors.size());
  if (chosen) return chosen;
  for (size_t i = 0; i < monitors.size() && i < 64; ++i) {
    if (monitors[i].primary) return uint64_t{1} << i;
  }
  return 0;
}

bool chosenByStoredMask(const std::vector<ClientMonitor>& monitors, uint32_t stored, size_t i) {
  return i < 32 && i < monitors.size() && (stored & existingBits(monitors.size()) & (1u << i)) != 0;
}

std::vector<CentrePoint> chosenCentres(const std::vector<ClientMonitor>& monitors, uint32_t stored, size_t* left) {
  const uint64_t chosen = chosenMonitors(monitors, stored);
  std::vector<CentrePoint> centres;
  size_t over = 0;
  for (size_t i = 0; i < monitors.size() && i < 64; ++i) {
    if (!(chosen & (uint64_t{1} << i))) continue;
    // The loop goes on past the limit to count the rest: ten chosen monitors give 8 centres and 2
    // left over.
    if (centres.size() == kMaxReportedCentres) {
      ++over;
      continue;
    }
    const ClientMonitor& m = monitors[i];
    // 64-bit sums: rectangles near the coordinate limits do not overflow.
    centres.push_back(
        {static_cast<int32_t>((int64_t{m.left} + m.right) / 2), static_cast<int32_t>((int64_t{m.top} + m.bottom) / 2)});
  }
  if (left) *left = over;
  return centres;
}

}  // namespace quillora::cast
