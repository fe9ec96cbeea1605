// Monitor pairs: numbered in the listed order, the primary one named by its number.
#include "main/qm8_report/MonitorPairs.h"

#include <gtest/gtest.h>

#include <string>

namespace main::qm8_report {
namespace {

// Each case compares the whole list, so a missing, extra or misplaced pair fails too.
TEST(MonitorPairs, EachMonitorByItsPlaceThenThePrimaryOnesNumber) {
  using V = std::vector<std::string>;
  struct Case {
    const char* what;
    std::vector<MonitorFacts> monitors;
    V expected;
  };
  // The text "primary_display=0" is expected in three rows: when the first monitor is the primary
  // one, when none is flagged and when none is listed.
  const Case kCases[] = {
      {"one", {{0, 0, 1920, 1080, true}}, V{"display_0=0, 0, 1920, 1080", "primary_display=0"}},
      {"the second primary, the first left of it",
       {{-1280, 100, 0, 900, false}, {0, 0, 1920, 1080, true}},
       V{"display_0=-1280, 100, 0, 900", "display_1=0, 0, 1920, 1080", "primary_display=1"}},
      {"none flagged",
       {{0, 0, 800, 600, false}, {800, 0, 1600, 600, false}},
       V{"display_0=0, 0, 800, 600", "display_1=800, 0, 1600, 600", "primary_display=0"}},
      {"none listed", {}, V{"primary_display=0"}},
  };
  for (const Case& c : kCases) {
    // A fresh list for each case keeps the pairs of one row out of the next.
    std::vector<_PairRSP> pairs;
    appendMonitorPairs(c.monitors, pairs);
    V got;
    // Key and value are joined by "=" so that plain strings can be compared and printed.
    for (const _PairRSP& p : pairs) got.push_back(p.key.toUtf8() + "=" + p.value.toUtf8());
    EXPECT_EQ(got, c.expected) << c.what;
  }
}

}  // namespace
}  // namespace main::qm8_report
