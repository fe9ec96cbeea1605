// Which monitors the cast client casts: the stored mask `Cast\ClntScreen` over the
// monitors in enumeration order, the primary monitor when no stored bit matches one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quillora::cast {

struct ClientMonitor {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  bool primary = false;
};

struct CentrePoint {
  int32_t x = 0;
  int32_t y = 0;
};

// The host's report has room for this many centres.
constexpr size_t kMaxReportedCentres = 8;

// Bit i = monitor i chosen. Only the low n bits of the stored mask count; when none of
// them is set the first primary monitor is chosen (none when no monitor is primary).
// Monitors past the 32nd can only be chosen by the primary default.
uint64_t chosenMonitors(const std::vector<ClientMonitor>& monitors, uint32_t stored);
// Whether monitor i is chosen by the stored mask itself (not by the primary default).
bool chosenByStoredMask(const std::vector<ClientMonitor>& monitors, uint32_t stored, size_t i);

// The centres of the chosen monitors in enumeration order, truncating toward zero; at
// most kMaxReportedCentres, and `left` is how many chosen ones did not fit.
std::vector<CentrePoint> chosenCentres(const std::vector<ClientMonitor>& monitors, uint32_t stored, size_t* left);

}  // namespace quillora::cast
