#include "platform/net/SourceRateLimit.h"

#include <gtest/gtest.h>

namespace quillora::net {
namespace {

// A period of 100 ms for at most two sources at once; each step at its tick, in order.
TEST(SourceRateLimit, OnePerPeriodPerSourceForABoundedNumberOfSources) {
  struct Step {
    uint32_t source;
    uint32_t now;
    bool admitted;
  };
  const Step steps[] = {
      {1, 1000, true},
      {1, 1099, false},  // within its period
      {2, 1050, true},
      {3, 1060, false},  // two sources within their periods: no room
      {1, 1100, true},   // its period ran out
      {3, 1150, true},   // 2's period ran out: forgotten, room for 3
      {2, 1151, false},  // 1 and 3 within their periods
      {1, 0xFFFFFFF0u, true},  // far later: a new period, right across the wrap below
      {1, 0x00000050u, false},
      {1, 0x00000054u, true},
  };
  SourceRateLimit limit(100, 2);
  for (const Step& step : steps) {
    EXPECT_EQ(limit.admit(step.source, step.now), step.admitted) << step.source << " at " << step.now;
  }
}

}  // namespace
}  // namespace quillora::net
