// The monitors as report pairs: "display_<n>" = "left, top, right, bottom" for each in
// the order Windows lists them, then "primary_display" = the primary one's n (0 when
// none is flagged).
#pragma once

#include <cstdint>
#include <vector>

#include "main/qm8_report/SensorData.h"

namespace main::qm8_report {

struct MonitorFacts {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  bool primary = false;
};

void appendMonitorPairs(const std::vector<MonitorFacts>& monitors, std::vector<_PairRSP>& pairs);

}  // namespace main::qm8_report
