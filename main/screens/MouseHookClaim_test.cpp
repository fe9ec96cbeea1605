/*
 * Drives the claim through whole presses, with bars missing and with bars moving on another
 * thread. The claim keeps the side that holds a press between calls, so the steps of a test build
 * on one another and their order matters.
 */
#include "main/screens/MouseHookClaim.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace main::screens {
namespace {

// Left, top, right, bottom; x 0 and y 599 lie inside, x 40 outside.
const ScreenRect kLeftBar = {0, 400, 40, 600};
const ScreenRect kRightBar = {1880, 400, 1920, 600};

TEST(MouseHookClaim, ABarTakesAPressUntilItEnds) {
  MouseHookClaim claim;
  claim.setBars(&kLeftBar, &kRightBar);
  // One claim runs through all the rows: the move at 10, 10 is claimed only because the press
  // before it hit the right bar, and the following end releases it.
  const struct {
    const char* what;
    int32_t event, x, y;
    bool claim, post;
    int32_t side;
  } steps[] = {
      {"a move is nobody's", 1, 10, 500, false, false, MouseHookClaim::kNone},
      {"a press outside the bars goes to the UI thread", 2, 900, 500, false, true, MouseHookClaim::kNone},
      {"a press on the right bar", 5, 1900, 410, true, true, MouseHookClaim::kRight},
      {"the bar keeps the moves of its press", 1, 10, 10, true, true, MouseHookClaim::kRight},
      {"the end of the press", 0, 0, 0, false, true, MouseHookClaim::kRight},
      {"the next press on the left bar", 8, 0, 599, true, true, MouseHookClaim::kLeft},
      {"its end", 0, 0, 0, false, true, MouseHookClaim::kLeft},
      {"an end with nothing hooked", 0, 0, 0, false, false, MouseHookClaim::kNone},
      {"right edge is outside", 2, 40, 500, false, true, MouseHookClaim::kNone},
  };
  for (const auto& s : steps) {
    const MouseHookClaim::Decision d = claim.onEvent(s.event, s.x, s.y);
    EXPECT_EQ(d.claim, s.claim) << s.what;
    EXPECT_EQ(d.post, s.post) << s.what;
    EXPECT_EQ(d.side, s.side) << s.what;
  }
}

TEST(MouseHookClaim, BarsWithoutAWindowTakeNothing) {
  MouseHookClaim claim;
  claim.setBars(&kLeftBar, nullptr);
  EXPECT_FALSE(claim.onEvent(2, 1900, 500).claim);
  claim.setBars(nullptr, nullptr);
  // Null clears the flag of a bar but leaves its last rectangle stored, so this point would still
  // hit if the flag were not checked.
  EXPECT_FALSE(claim.onEvent(2, 10, 500).claim);
}

// The UI thread moves the bars while the hook thread decides; run under TSan.
TEST(MouseHookClaim, BarsMoveWhileTheHookThreadDecides) {
  MouseHookClaim claim;
  std::atomic<bool> done{false};
  std::thread ui([&] {
    for (int i = 0; i < 2000; ++i) {
      // Odd rounds put the bar under the point 10, 500 that the other thread presses; even rounds
      // move it to x 1920.
      const ScreenRect moved = {i % 2 ? 0 : 1920, 400, i % 2 ? 40 : 1960, 600};
      claim.setBars(&moved, i % 3 ? &kRightBar : nullptr);
    }
    done = true;
  });
  int claimed = 0;
  while (!done) {
    const MouseHookClaim::Decision d = claim.onEvent(2, 10, 500);
    claimed += d.claim;
    // Ends the press so that the next one is decided from the rectangles again and not from the
    // side already held.
    claim.onEvent(0, 0, 0);
  }
  ui.join();
  // How many presses hit depends on the timing of the threads, so the number is shown and not
  // checked.
  SUCCEED() << claimed;
}

}  // namespace
}  // namespace main::screens
