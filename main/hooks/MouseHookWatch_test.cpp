/*
 * Checks the silence limit at its exact edge, across the wrap of the 32-bit tick count, and after
 * a request.
 */
#include "main/hooks/MouseHookWatch.h"

#include <gtest/gtest.h>

namespace main::hooks {
namespace {

TEST(MouseHookWatch, DueAfterAnHourOfSilenceOrARequest) {
  const struct {
    const char* what;
    uint32_t lastEvent;
    uint32_t now;
    bool due;
  } cases[] = {
      {"3599999 ms of silence", 1000, 1000 + 3599999, false},
      {"3600000 ms of silence", 1000, 1000 + 3600000, true},
      {"across the wrap of the tick count", 0xFFFFF000u, 0xFFFFF000u + 3600000u, true},
      {"just after an event across the wrap", 0xFFFFFFF0u, 5, false},
  };
  for (const auto& c : cases) {
    MouseHookWatch watch;
    watch.noteEvent(c.lastEvent);
    EXPECT_EQ(watch.due(c.now), c.due) << c.what;
  }
  MouseHookWatch watch;
  watch.noteEvent(500);
  // 700 - 3601000 wraps below zero, but subtracting the result from 700 again gives 3601000, which
  // is past the limit of 3600000.
  watch.requestReinstall(700);
  EXPECT_TRUE(watch.due(700)) << "a request makes the very next tick re-install";
}

}  // namespace
}  // namespace main::hooks
