// The touch-mode popup: where it stands over its button, what each of its rows does, the
// colour that tells whether a palm size is calibrated, and the fade after any down.
#include "main/view/barmenu/TouchModePopup.h"

#include <gtest/gtest.h>

#include "main/view/barmenu/BarMenuTestSupport.h"

namespace main {
namespace view {
namespace controlbar {
namespace {

using Strings = std::vector<std::string>;

// Notes each action as a string, so a test can compare which actions were called, how often and in
// what order.
class FakeOwner : public TouchModePopupOwner {
 public:
  uint8_t mode = 0x21;
  // Above kCalibratedLimit, so a test starts without a calibrated palm size.
  float palm = 1048575.0f;
  Strings calls;
  uint8_t touchMode() const override { return mode; }
  float palmSize() const override { return palm; }
  const quillora::bitmap::wBitmap32* strip() const override { return nullptr; }
  float cellWidth() const override { return 21; }
  void chooseDefaultMode() override { calls.push_back("mode 18"); }
  void openTouchSizeWindow() override { calls.push_back("touch size"); }
};

class TouchModePopupTest : public ::testing::Test {
 protected:
  testsupport::HandClock clock;
  Strings log;
  quillora::view::controlbar::testsupport::RecordingListener listener;
  // Declared after clock, log and listener because its initialiser takes them, and members are
  // built in order of declaration and destroyed in reverse.
  quillora::view::controlbar::testsupport::TestBar bar{
      &listener, 0.25f, std::make_unique<quillora::view::controlbar::MemoryBarServices>(clock), &log};
  FakeOwner owner;
};

TEST_F(TouchModePopupTest, StandsOnTheBandCentredOnTheButton) {
  const TouchModePopup popup(&bar, &owner, 42, clock.tick, 500);
  EXPECT_EQ(popup.left(), 458);
  EXPECT_EQ(popup.right(), 542);
  EXPECT_EQ(popup.top(), -(84 + 52));  // 3.25 rows, 5a/4 truncated
  EXPECT_EQ(popup.bottom(), 0);
}

TEST_F(TouchModePopupTest, EachRowDoesItsOwnThing) {
  struct Case {
    float x, y;
    bool taken;
    Strings calls;
  };
  // With a 42 and the centre at 500 the popup spans x 458..542 and y -136..0. The pairs -41/-42
  // and -83/-84 lie on either side of a row's edge; 457 and -137 are one pixel outside.
  const Case cases[] = {
      {500, -1, true, {"touch size"}},  {500, -41, true, {"touch size"}}, {500, -42, true, {"mode 18"}},
      {500, -83, true, {"mode 18"}},    {500, -84, true, {}},             {500, -136, true, {}},
      {457, -60, false, {}},            {500, -137, false, {}},
  };
  for (const Case& c : cases) {
    owner.calls.clear();
    // Each case gets a new popup because a down leaves the old one fading out, while the shared
    // owner only needs its list emptied.
    TouchModePopup popup(&bar, &owner, 42, clock.tick, 500);
    EXPECT_EQ(popup.down(c.x, c.y, 0, 0, clock.tick + 400), c.taken) << c.y;
    EXPECT_EQ(owner.calls, c.calls) << c.y;
    // The fade in ended at 300 ms, so the down at 400 starts from 255; 150 of the 300 ms later
    // half is left, 127.5, cut to 127.
    EXPECT_EQ(popup.fadeAt(clock.tick + 550), 127) << c.y;  // every down fades it out
  }
}

TEST_F(TouchModePopupTest, TouchSizeIsRedUntilAPalmSizeIsCalibrated) {
  const TouchModePopup popup(&bar, &owner, 42, clock.tick, 500);
  EXPECT_EQ(popup.touchSizeColour(), 0xFF3030u);
  owner.palm = 65535.5f;
  EXPECT_EQ(popup.touchSizeColour(), 0xFF3030u);
  // The limit itself already counts as calibrated.
  owner.palm = 65535.0f;
  EXPECT_EQ(popup.touchSizeColour(), 0xFFFFFFu);
}

}  // namespace
}  // namespace controlbar
}  // namespace view
}  // namespace main
