// Windows opened over a tool bar: each deletes itself after its window, leaves the bar's
// slot as it goes, is closed by the bar when another takes its place, and never takes a
// later window's place in the slot away.
#include "platform_windows/gui/CWindowOnControlBar.h"

#include <gtest/gtest.h>

#include "classlib/wnd/WndTestSupport.h"
#include "platform_windows/gui/GuiTestSupport.h"

namespace platform_windows {
namespace {

// Counts the windows that are gone (their objects deleted).
int deleted = 0;

class BarWindow : public CWindowOnControlBar {
 public:
  explicit BarWindow(quillora::gui::WindowOnBarSlot* bar) : CWindowOnControlBar(bar) {}
  ~BarWindow() override { ++deleted; }

  static BarWindow* open(quillora::gui::WindowOnBarSlot* bar, int offset) {
    auto* window = new BarWindow(bar);
    if (!window->CreateEx(WS_EX_TOOLWINDOW, nullptr, L"On the bar", WS_POPUP | WS_CAPTION | WS_SYSMENU,
                          ::testsupport::shownArea(200 + offset, 120), nullptr, 0)) {
      delete window;
      return nullptr;
    }
    return window;
  }
};

class WindowOnBarTest : public ::testing::Test {
 protected:
  void SetUp() override { deleted = 0; }
};

TEST_F(WindowOnBarTest, ADestroyedWindowLeavesTheSlotAndDeletesItself) {
  quillora::gui::WindowOnBarSlot slot;
  BarWindow* window = BarWindow::open(&slot, 0);
  ASSERT_NE(window, nullptr);
  slot.set(window);
  const HWND handle = window->GetSafeHwnd();
  window->close();
  EXPECT_FALSE(IsWindow(handle));
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(slot.get(), nullptr);
}

TEST_F(WindowOnBarTest, TheBarClosesTheWindowThatANewOneReplaces) {
  quillora::gui::WindowOnBarSlot slot;
  BarWindow* first = BarWindow::open(&slot, 0);
  BarWindow* second = BarWindow::open(&slot, 20);
  ASSERT_TRUE(first && second);
  const HWND firstHandle = first->GetSafeHwnd();
  slot.set(first);
  slot.set(second);
  EXPECT_FALSE(IsWindow(firstHandle));
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(slot.get(), second);
  second->close();
  EXPECT_EQ(slot.get(), nullptr);
  EXPECT_EQ(deleted, 2);
}

TEST_F(WindowOnBarTest, AWindowTheBarDoesNotHoldLeavesTheHeldOneOpen) {
  // A window that never reached the slot (its opening stopped half-way) goes while the
  // bar holds another: the other stays open and held.
  quillora::gui::WindowOnBarSlot slot;
  BarWindow* held = BarWindow::open(&slot, 0);
  BarWindow* stray = BarWindow::open(&slot, 20);
  ASSERT_TRUE(held && stray);
  slot.set(held);
  stray->close();
  EXPECT_EQ(deleted, 1);
  EXPECT_TRUE(IsWindow(held->GetSafeHwnd()));
  EXPECT_EQ(slot.get(), held);
  held->close();
  EXPECT_EQ(deleted, 2);
}

TEST_F(WindowOnBarTest, CloseWithoutAWindowDoesNothing) {
  quillora::gui::WindowOnBarSlot slot;
  auto* window = new BarWindow(&slot);
  window->close();
  EXPECT_EQ(deleted, 0);
  delete window;
  EXPECT_EQ(deleted, 1);
}

}  // namespace
}  // namespace platform_windows
