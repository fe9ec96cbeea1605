/*
 * Appends a "display_<n>" pair with the rectangle, such as "0, 0, 1920, 1080", for each monitor in
 * list order, then the index of the primary one.
 */
#include "main/qm8_report/MonitorPairs.h"

#include <string>

namespace main::qm8_report {

void appendMonitorPairs(const std::vector<MonitorFacts>& monitors, std::vector<_PairRSP>& pairs) {
  // Stays 0 when no monitor is flagged or the list is empty; of several flagged, the last wins.
  size_t primary = 0;
  for (size_t n = 0; n < monitors.size(); ++n) {
    const MonitorFacts& m = monitors[n];
    const std::string rect = std::to_string(m.left) + ", " + std::to_string(m.top) + ", " + std::to_string(m.right) +
                             ", " + std::to_string(m.bottom);
    pairs.push_back(_PairRSP{CString(("display_" + std::to_string(n)).c_str()), CString(rect.c_str())});
    if (m.primary) primary = n;
  }
  pairs.push_back(_PairRSP{CString("primary_display"), CString(std::to_string(primary).c_str())});
}

}  // namespace main::qm8_report
