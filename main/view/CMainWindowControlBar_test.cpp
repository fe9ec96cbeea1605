// The windowed document bar: it follows its frame window and is not topmost; after a
// rebuild no tool is active.
#include "main/view/CMainWindowControlBar.h"

#include <gtest/gtest.h>

#include <memory>

#include "main/view/DocumentBarTestSupport.h"
#include "platform/view/ToolsInfo.h"
#include "platform_windows/gdi/GdiplusSession.h"

namespace main {
namespace view {
namespace {

using quillora::view::ToolsInfo;
using testsupport::TestServices;
using testsupport::UndoListener;
using Strings = std::vector<std::string>;

class CMainWindowControlBarTest : public ::testing::Test {
 protected:
  // Moves the hand-set clock on, then runs the timer by hand, so a test decides when timed work
  // happens.
  void advance(uint32_t ms) {
    dispatcher.now += ms;
    dispatcher.onTimer();
  }

  quillora::testsupport::UiDispatcher dispatcher;
  platform_windows::GdiplusSession gdiplus;
  // Filled in through the pointer handed to TestServices, so it can be read after the bar has been
  // placed.
  quillora::view::controlbar::MemoryLayeredSurface* surface = nullptr;
  UndoListener listener;
  // Declared last: it refers to the listener, the dispatcher and the surface pointer, so it must
  // be built after them and destroyed before them.
  CMainWindowControlBar bar{&listener, 0.5f, std::make_unique<TestServices>(dispatcher, &surface)};
};

TEST_F(CMainWindowControlBarTest, FollowsItsFrameWithABandFromTheShorterSide) {
  bar.setPalmSizeUse(0);
  bar.followFrame(100, 50, 1000, 600, 0.1f);
  EXPECT_EQ(listener.calls, Strings{"setControlBar"});
  EXPECT_EQ(bar.left(), 100);
  EXPECT_EQ(bar.top(), 50);
  EXPECT_EQ(bar.width(), 1000);
  EXPECT_EQ(bar.barHeight(), 60);
  // The centre lies half a band in from the right edge: 1000 - 60 / 2 = 970, relative to the bar
  // and not to the screen.
  EXPECT_EQ((bar.closeButton()->bounds().left + bar.closeButton()->bounds().right) / 2, 970.0f);
  // The slide starts at once.
  advance(0);
  EXPECT_TRUE(bar.sliding());
  // The surface covers the frame's whole height, not just the 60 rows of the band.
  EXPECT_EQ(surface->height(), 600);

  // An empty frame changes nothing.
  listener.calls.clear();
  bar.followFrame(0, 0, 0, 400, 0.1f);
  bar.followFrame(0, 0, 400, -1, 0.1f);
  EXPECT_TRUE(listener.calls.empty());
  EXPECT_EQ(bar.barHeight(), 60);
  EXPECT_EQ(bar.width(), 1000);

  // A tall frame takes its band from the width: 500 x 0.1 = 50.
  bar.followFrame(0, 0, 500, 1200, 0.1f);
  EXPECT_EQ(bar.barHeight(), 50);
}

TEST_F(CMainWindowControlBarTest, NoToolIsActiveAfterAReload) {
  bar.setPalmSizeUse(0);
  bar.followFrame(0, 0, 1280, 800, 0.075f);
  bar.applyToolsInfo(ToolsInfo::defaultBlob());
  ASSERT_TRUE(bar.handleCommand(32789));
  // Slot 2 is checked first so that the 7 after the reload is known to come from reloadTools().
  ASSERT_EQ(bar.activeToolSlot(), 2);
  bar.reloadTools();
  EXPECT_EQ(bar.activeToolSlot(), 7);
}

TEST_F(CMainWindowControlBarTest, OnlyTheFullScreenBarIsTopmost) {
  ASSERT_TRUE(bar.create(nullptr));
  EXPECT_EQ(GetWindowLongW(bar.m_hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  EXPECT_NE(GetWindowLongW(bar.m_hWnd, GWL_EXSTYLE) & WS_EX_LAYERED, 0);
  // The full-screen bar is created the same way as a contrast, which ties the missing topmost
  // style to the windowed class.
  CMainControlBar full(&listener, 0.5f, std::make_unique<TestServices>(dispatcher, &surface));
  ASSERT_TRUE(full.create(nullptr));
  EXPECT_NE(GetWindowLongW(full.m_hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  full.DestroyWindow();
  bar.DestroyWindow();
}

}  // namespace
}  // namespace view
}  // namespace main
