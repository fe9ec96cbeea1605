// The split mode's menu bar on memory surfaces: which buttons it has and where, its
// slide down from the top half a second after placing, and a click's action.
#include "main/view/CMenuBar.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "main/view/DocumentBarTestSupport.h"
#include "platform_windows/gdi/GdiplusSession.h"

namespace main {
namespace view {
namespace {

using testsupport::TestServices;

class MenuListener : public CMenuBar::Listener {
 public:
  void setMenuBar(CMenuBar* bar) override { calls.push_back(bar ? "placed" : "gone"); }
  void action(int32_t code) override { calls.push_back("action " + std::to_string(code)); }
  std::vector<std::string> calls;
};

float centreOf(const MenuButton* button) { return (button->bounds().left + button->bounds().right) / 2; }

class MenuBarTest : public ::testing::Test {
 protected:
  void advance(uint32_t ms) {
    dispatcher.now += ms;
    dispatcher.onTimer();
  }

  quillora::testsupport::UiDispatcher dispatcher;
  platform_windows::GdiplusSession gdiplus;
  quillora::view::controlbar::MemoryLayeredSurface* surface = nullptr;
  MenuListener listener;
};

// The buttons, a = 101 on a 1920 x 1080 screen at the split scale: close and 2 always;
// 3 and 4 only when the split began with that many panes.
TEST_F(MenuBarTest, ButtonsAndTheirCentresForTwoThreeAndFourPanes) {
  constexpr float a = 101.0f, W = 1920.0f;
  const struct {
    int32_t panes;
    float twoRight, threeRight, fourRight;  // 0: no such button
  } cases[] = {
      {2, W - 3 * a, 0, 0},
      {3, W - 4 * a, W - 3 * a, 0},
      {4, W - 5 * a, W - 4 * a, W - 3 * a},
  };
  for (const auto& c : cases) {
    CMenuBar bar(&listener, 0.078125f, c.panes, std::make_unique<TestServices>(dispatcher, &surface));
    bar.setBounds(0, 0, 1920, 1080);
    ASSERT_EQ(bar.barHeight(), 101) << c.panes;
    EXPECT_FLOAT_EQ(centreOf(bar.closeLeft()), a);
    EXPECT_FLOAT_EQ(centreOf(bar.twoLeft()), 3 * a);
    EXPECT_FLOAT_EQ(centreOf(bar.closeRight()), W - a);
    EXPECT_FLOAT_EQ(centreOf(bar.twoRight()), c.twoRight) << c.panes;
    EXPECT_EQ(bar.threeLeft() != nullptr, c.threeRight != 0) << c.panes;
    EXPECT_EQ(bar.fourLeft() != nullptr, c.fourRight != 0) << c.panes;
    if (c.threeRight != 0) {
      EXPECT_FLOAT_EQ(centreOf(bar.threeLeft()), 4 * a);
      EXPECT_FLOAT_EQ(centreOf(bar.threeRight()), c.threeRight);
    }
    if (c.fourRight != 0) {
      EXPECT_FLOAT_EQ(centreOf(bar.fourLeft()), 5 * a);
      EXPECT_FLOAT_EQ(centreOf(bar.fourRight()), c.fourRight);
    }
  }
}

// Hidden, taking nothing, for half a second after placing; then the buttons come down
// from above the top edge and a click on one sends its code.
TEST_F(MenuBarTest, SlidesDownHalfASecondAfterPlacingThenAClickSendsItsCode) {
  CMenuBar bar(&listener, 0.078125f, 3, std::make_unique<TestServices>(dispatcher, &surface));
  bar.setBounds(100, 0, 1920, 1080);
  EXPECT_EQ(listener.calls, std::vector<std::string>{"placed"});
  const float x = 100.0f + centreOf(bar.threeLeft()), y = 50.0f;
  EXPECT_FALSE(bar.menuDown(x, y));
  bar.menuUp(x, y);
  advance(499);
  EXPECT_FALSE(bar.shown());
  advance(1);
  EXPECT_TRUE(bar.shown());
  // Half way down the button's lower part is still above the point.
  advance(125);
  EXPECT_FALSE(bar.menuDown(x, 90.0f));
  bar.menuUp(x, 90.0f);
  advance(200);
  EXPECT_TRUE(bar.menuDown(x, y));
  EXPECT_TRUE(bar.menuUp(x, y));
  EXPECT_EQ(listener.calls.back(), "action 302");
  // Below the buttons the bar takes nothing.
  EXPECT_FALSE(bar.menuDown(x, 500.0f));
  EXPECT_EQ(bar.active(), nullptr);
}

}  // namespace
}  // namespace view
}  // namespace main
