/*
 * Plays popups through simulated 50 ms ticks and counts the steps of their fades. run() does the
 * ticking for the timed and the clicked popups; the wrap test asks closing() directly.
 */
#include "main/advice/PopupFade.h"

#include <gtest/gtest.h>

namespace main {
namespace {

// Ticks of 50 ms from now until the popup is gone, counting those after closeAt.
struct FadeRun {
  int fadeInTicks = 0;
  int fadeOutTicks = 0;
  uint32_t firstClosingTick = 0;
};

FadeRun run(PopupFade& fade, uint32_t now, int32_t fadeIn) {
  FadeRun result;
  // The bound of 1000 ticks, 50 seconds, ends the run of a popup that never closes.
  for (int i = 0; i < 1000; ++i, now += 50) {
    if (fade.waiting(now)) continue;
    const bool closing = fade.closing(now);
    const PopupFade::Step step = fade.tick(now, fadeIn);
    if (closing) {
      if (result.fadeOutTicks == 0) result.firstClosingTick = now;
      ++result.fadeOutTicks;
      if (step == PopupFade::kGone) return result;
    } else if (step == PopupFade::kChanged) {
      ++result.fadeInTicks;
    }
  }
  return result;
}

TEST(PopupFadeTest, ANoticeWaitsItsDelayFadesInLastsAndFadesOut) {
  struct Case {
    const char* what;
    int32_t duration;
    int32_t delay;
    int32_t fadeIn;
    int fadeInTicks;
    int fadeOutTicks;
    uint32_t closesAt;
  };
  // Fade-in: five ticks of 50 reach 250 and the sixth is capped at 255; steps of 32 need eight.
  // Fade-out: 255 / 5 = 51 ticks. closesAt includes the delay.
  const Case kCases[] = {
      {"kind 1", 7000, 0, 50, 6, 51, 7000},
      {"kind 2 after a delay", 4000, 1000, 50, 6, 51, 5000},
      {"confirm box fades in by 32", 3000, 0, 32, 8, 51, 3000},
  };
  for (const Case& c : kCases) {
    PopupFade fade(1000, c.duration, c.delay);
    EXPECT_TRUE(fade.waiting(1000 + c.delay - 1) || c.delay == 0) << c.what;
    const FadeRun result = run(fade, 1000, c.fadeIn);
    EXPECT_EQ(result.fadeInTicks, c.fadeInTicks) << c.what;
    EXPECT_EQ(result.fadeOutTicks, c.fadeOutTicks) << c.what;
    EXPECT_EQ(result.firstClosingTick, 1000 + c.closesAt) << c.what;
  }
}

TEST(PopupFadeTest, AClickOrAReplacementFadesOutFast) {
  struct Case {
    int32_t step;
    int ticks;
  };
  // Steps of 25 leave 5 after ten ticks, so an eleventh is needed; 64 passes zero on the fourth.
  const Case kCases[] = {{25, 11}, {64, 4}, {24, 11}};
  for (const Case& c : kCases) {
    PopupFade fade(0, -1, 0);
    run(fade, 0, 50);  // never closes by itself
    EXPECT_EQ(fade.alpha(), 255);
    fade.close(60000, c.step);
    EXPECT_EQ(run(fade, 60000, 50).fadeOutTicks, c.ticks) << c.step;
  }
}

TEST(PopupFadeTest, TicksAcrossTheWrapOfTheCount) {
  // The start lies 4096 ticks before the wrap, so the end is at 7000 - 4096 = 2904 after it, and
  // 0x100 is still too early.
  PopupFade fade(0xFFFFF000u, 7000, 0);
  EXPECT_FALSE(fade.closing(0x00000100u));
  EXPECT_TRUE(fade.closing(0xFFFFF000u + 7000));
}

}  // namespace
}  // namespace main
