/*
 * Drives a transition with ticks set by hand and checks the three values shown at the start,
 * part-way, at the end, after a restart and across the wrap of the tick.
 */
#include "platform/gui/ColorTransition.h"

#include <gtest/gtest.h>

namespace quillora::gui {
namespace {

struct Shown {
  uint8_t alpha;
  uint32_t fore;
  uint32_t back;
  bool operator==(const Shown &o) const {
    return alpha == o.alpha && fore == o.fore && back == o.back;
  }
};
// Lets a failed comparison print its values in hex; the int cast keeps alpha from being printed as
// a character.
std::ostream &operator<<(std::ostream &out, const Shown &s) {
  return out << std::hex << "{" << int(s.alpha) << ", " << s.fore << ", "
             << s.back << "}";
}
Shown shownAt(ColorTransition &t, uint32_t now) {
  return {t.alpha(now), t.foreColor(now), t.backColor(now)};
}

TEST(ColorTransition, StartsAsANormalButton) {
  ColorTransition t;
  EXPECT_EQ(shownAt(t, 0), (Shown{255, 0x555555, 0xFFFFFF}));
  EXPECT_FALSE(t.running(0));
}

TEST(ColorTransition, MovesEveryChannelLinearlyInTwoHundredMilliseconds) {
  ColorTransition t;
  t.animateTo(128, 0x888888, 0xCCCCCC, 1000);
  EXPECT_TRUE(t.running(1199));
  // Half-way: each channel half-way, truncated toward its end value.
  EXPECT_EQ(shownAt(t, 1100), (Shown{191, 0x6F6F6F, 0xE5E5E5}));
  EXPECT_EQ(shownAt(t, 1200), (Shown{128, 0x888888, 0xCCCCCC}));
  EXPECT_FALSE(t.running(1200));
}

TEST(ColorTransition, ARestartStartsFromTheColourShownAndTakesTheFullTime) {
  ColorTransition t;
  t.animateTo(255, 0x66AA66, 0xDDFFDD, 0);
  // Half-way from 0x55 to 0x66 there are 8.5 steps left, cut to 8: 0x66 - 8 is 0x5E. From 0x55 to
  // 0xAA, 42.5 is cut to 42, giving 0x80.
  ASSERT_EQ(t.foreColor(100), 0x5E805Eu);
  // Hover ends half-way: back to normal from 0x5E805E, over another 200 ms.
  t.animateTo(255, 0x555555, 0xFFFFFF, 100);
  EXPECT_EQ(t.foreColor(100), 0x5E805Eu);
  EXPECT_EQ(t.foreColor(200), 0x596A59u);
  EXPECT_TRUE(t.running(299));
  EXPECT_EQ(shownAt(t, 300), (Shown{255, 0x555555, 0xFFFFFF}));
}

TEST(ColorTransition, RunsAcrossTheWrapOfTheTick) {
  ColorTransition t;
  // Starts 100 ms before the tick wraps to 0 and falls by 1 per ms.
  t.animateTo(55, 0x555555, 0xFFFFFF, 0xFFFFFFFFu - 99);
  EXPECT_EQ(t.alpha(0xFFFFFFFFu - 99), 255);
  EXPECT_EQ(t.alpha(0), 155);
  EXPECT_EQ(t.alpha(100), 55);
}

} // namespace
} // namespace quillora::gui
