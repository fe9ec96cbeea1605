/*
 * Drives the button tracker with scripted events and compares the results, the state byte and the
 * recorded calls with tables. The callback and moveCursor functions append to one shared list, so
 * the order between the two is checked as well as their arguments. The message mapping is tested
 * on its own with client, non-client and unmapped numbers.
 */
#include "main/hooks/MouseButtonState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace main::hooks {
namespace {

// What the callback and the cursor saw, as text.
std::vector<std::string> seen;
// Set from the step before each event, as a plain function pointer cannot capture it.
int32_t takeAnswer = 0;

int32_t callback(int32_t event, int32_t x, int32_t y) {
  seen.push_back("cb " + std::to_string(event) + " " + std::to_string(x) + "," + std::to_string(y));
  return takeAnswer;
}

void moveCursor(int32_t x, int32_t y) { seen.push_back("cursor " + std::to_string(x) + "," + std::to_string(y)); }

struct Step {
  MouseEvent event;
  int32_t take;  // the callback's answer
  // What onEvent must return; true only for the press that starts a take-over.
  bool swallowed;
  uint8_t stateAfter;
};

struct Case {
  const char* what;
  std::vector<Step> steps;
  std::vector<std::string> calls;
};

// In the two-button case the state runs 0x81, 0x85, 0x84, 0: releasing left clears bit 0, but
// middle (4) still holds the take-over, so the closing event 0 comes only after the second
// release.
TEST(MouseButtonState, TakesOverAPressUntilEveryButtonIsUp) {
  const Case cases[] = {
      {"a refused press is delivered and asks once",
       {{kMouseLeftDown, 0, false, 1}, {kMouseMove, 0, false, 1}, {kMouseLeftUp, 0, false, 0}},
       {"cb 2 5,6"}},
      {"a taken press is swallowed; its release is delivered, then (0, x, y)",
       {{kMouseLeftDown, 1, true, 0x81}, {kMouseMove, 1, false, 0x81}, {kMouseLeftUp, 1, false, 0}},
       {"cb 2 5,6", "cursor 5,6", "cursor 5,6", "cb 1 5,6", "cursor 5,6", "cb 3 5,6", "cb 0 5,6"}},
      {"a double-click releases its button",
       {{kMouseRightDown, 1, true, 0x82}, {kMouseRightDouble, 1, false, 0}},
       {"cb 5 5,6", "cursor 5,6", "cursor 5,6", "cb 7 5,6", "cb 0 5,6"}},
      {"a second button keeps the take-over until both are up",
       {{kMouseLeftDown, 1, true, 0x81},
        {kMouseMiddleDown, 1, false, 0x85},
        {kMouseLeftUp, 1, false, 0x84},
        {kMouseMiddleUp, 1, false, 0}},
       {"cb 2 5,6", "cursor 5,6", "cursor 5,6", "cb 8 5,6", "cursor 5,6", "cb 3 5,6", "cursor 5,6", "cb 9 5,6",
        "cb 0 5,6"}},
      {"moves and wheels with no button held ask nothing",
       {{kMouseMove, 1, false, 0}, {kMouseOther, 1, false, 0}},
       {}},
  };
  for (const Case& c : cases) {
    seen.clear();
    // A new object for each case, so no held button can carry over; seen is global and is cleared
    // by hand.
    MouseButtonState state;
    for (const Step& step : c.steps) {
      takeAnswer = step.take;
      EXPECT_EQ(state.onEvent(step.event, 5, 6, callback, moveCursor), step.swallowed) << c.what << " " << step.event;
      EXPECT_EQ(state.state(), step.stateAfter) << c.what << " " << step.event;
    }
    EXPECT_EQ(seen, c.calls) << c.what;
  }
}

TEST(MouseButtonState, EventNumbersOfMessages) {
  const struct {
    uint32_t message;
    MouseEvent event;
  } cases[] = {{0x0200, kMouseMove},        {0x0201, kMouseLeftDown},    {0x00A3, kMouseLeftDouble},
               {0x0205, kMouseRightUp},     {0x00A7, kMouseMiddleDown},  {0x0209, kMouseMiddleDouble},
               {0x020A, kMouseOther},       {0x020B, kMouseOther}};
  for (const auto& c : cases) EXPECT_EQ(mouseEventOf(c.message), c.event) << std::hex << c.message;
}

}  // namespace
}  // namespace main::hooks
