// The cast server's pure rules: the display it covers, the key window's fade, and the
// announcement's bytes.
#include <gtest/gtest.h>

#include <array>

#include "castsvr/DisplayChoice.h"
#include "castsvr/KeyFade.h"
#include "castsvr/ServerAnnouncement.h"

namespace castsvr {
namespace {

// The three share one desktop: the left display ends at x 0, where the primary begins, and the
// right one starts at 1280, the primary's right edge.
const Monitor kPrimary{0, 0, 1280, 800, true};
const Monitor kLeft{-1920, 0, 0, 1080, false};
const Monitor kRight{1280, 0, 3200, 1080, false};

TEST(DisplayChoiceTest, PicksTheConfiguredDisplayOrTheLastSecondaryOne) {
  struct Case {
    const char* what;
    std::vector<Monitor> monitors;
    int32_t svrDisplay;
    int32_t modeArgument;
    int32_t chosen;
  };
  // In the first row 0 names no display, so the argument starts the search from the end and finds
  // display 2. In the last row the fallback 1 exceeds the empty list, which gives 0.
  const Case cases[] = {
      {"two, primary first, 0, argument 1: the second", {kPrimary, kRight}, 0, 1, 2},
      {"two, primary first, 0, argument 0: stays", {kPrimary, kRight}, 0, 0, 0},
      {"three, primary in the middle, 7, argument 1: the third", {kLeft, kPrimary, kRight}, 7, 1, 3},
      {"three, primary last: the one before it", {kLeft, kRight, kPrimary}, 9, 1, 2},
      {"one display, argument 1", {kPrimary}, 0, 1, 1},
      {"one display, 1 configured", {kPrimary}, 1, 0, 1},
      {"out of the list without argument: stays", {kPrimary, kRight}, 3, 0, 0},
      {"a valid number is kept with the argument", {kPrimary, kRight}, 1, 1, 1},
      {"negative number with argument", {kPrimary, kRight}, -4, 1, 2},
      {"no display listed", {}, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(chooseDisplay(c.monitors, c.svrDisplay, c.modeArgument), c.chosen);
  }
}

TEST(KeyFadeTest, FullFor28SecondsThenFadesOverTwoAndGoes) {
  // At 29000 the fade has taken 1000 * 255 / 2000 = 127, leaving 128; at 29999 it has taken 254,
  // leaving 1. The last entry checks that a huge unsigned time does not turn negative.
  const std::pair<uint32_t, int32_t> table[] = {
      {0, 255}, {28000, 255}, {28001, 255}, {29000, 128}, {29999, 1}, {30000, -1}, {0x80000000u, -1}};
  for (const auto& [elapsed, opacity] : table) EXPECT_EQ(keyOpacity(elapsed), opacity) << elapsed;
}

TEST(ServerAnnouncementTest, CarriesTheRunningFlagAndTheMdpPort) {
  // 2124 is 0x084C, so 0x4C comes before 0x08.
  EXPECT_EQ(serverAnnouncement(true, 2124), (std::array<uint8_t, 6>{0x01, 0x00, 0x4C, 0x08, 0x00, 0x00}));
  EXPECT_EQ(serverAnnouncement(false, 2124), (std::array<uint8_t, 6>{0, 0, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace castsvr
