/*
 * Checks the mouse handling against a real window, since capture and screen coordinates come from
 * Windows itself. The sink writes the calls it gets as text, in order, and the tests compare the
 * whole list, so an extra or misplaced call fails too.
 */
#include "main/view/MouseMessage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace main {
namespace view {
namespace {

class Sink : public MouseSink {
 public:
  bool barTakes = false;
  bool live = true;
  std::vector<std::string> calls;

  bool barDown(float x, float y) override { return bar("bar down", x, y); }
  bool barUp(float x, float y) override { return bar("bar up", x, y); }
  // Leaves no trace in calls; live alone decides whether there is a stroke.
  void prepareLiveStroke() override {}
  bool hasLiveStroke() override { return live; }
  void strokeDown(uint32_t id, float x, float y, float size, uint32_t) override { add("down", id, x, y, size); }
  void strokeMove(uint32_t id, float x, float y, float size, uint32_t) override { add("move", id, x, y, size); }
  void strokeUp(uint32_t id, float x, float y, float size, uint32_t) override { add("up", id, x, y, size); }
  void hideCursor() override { calls.push_back("hide"); }
  void showCursor() override { calls.push_back("show"); }

 private:
  bool bar(const char* what, float x, float y) {
    char text[64];
    // %g prints whole floats without decimals, so the expected texts read 120,60.
    std::snprintf(text, sizeof text, "%s %g,%g", what, x, y);
    calls.push_back(text);
    return barTakes;
  }
  void add(const char* what, uint32_t id, float x, float y, float size) {
    char text[64];
    std::snprintf(text, sizeof text, "%s %u %g,%g %g", what, id, x, y, size);
    calls.push_back(text);
  }
};

class MouseMessageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A popup without a border has its client area at the window's corner, so client 20,10 is
    // screen 120,60.
    window_ = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 100, 50, 300, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override {
    // Some tests end after a press with the capture still held; it must not reach the next test.
    ReleaseCapture();
    DestroyWindow(window_);
  }
  void send(UINT message, uintptr_t extraInfo = 0) {
    MouseMessage::onMouse(window_, message, MAKELPARAM(20, 10), extraInfo, 3, sink_);
  }
  HWND window_ = nullptr;
  Sink sink_;
};

TEST_F(MouseMessageTest, ADragDrawsWithSizeMinusOneWhileTheViewHoldsTheCapture) {
  send(WM_LBUTTONDOWN);
  EXPECT_EQ(GetCapture(), window_);
  send(WM_MOUSEMOVE);
  send(WM_LBUTTONUP);
  EXPECT_EQ(GetCapture(), nullptr);
  send(WM_MOUSEMOVE);  // no capture any more: the cursor comes back
  EXPECT_EQ(sink_.calls, (std::vector<std::string>{"bar down 120,60", "down 0 20,10 -1", "hide", "move 0 20,10 -1",
                                                   "bar up 120,60", "up 0 20,10 -1", "show"}));
}

TEST_F(MouseMessageTest, TouchMadeMessagesAreDroppedAndPenMadeOnesDraw) {
  // Both dropped values have bit 0x80 set in their low byte; the one that draws below has it
  // clear.
  send(WM_LBUTTONDOWN, 0xFF515780);
  send(WM_LBUTTONUP, 0xFF5157A3);
  EXPECT_TRUE(sink_.calls.empty());
  send(WM_LBUTTONDOWN, 0xFF515700);
  EXPECT_EQ(sink_.calls, (std::vector<std::string>{"bar down 120,60", "down 0 20,10 -1", "hide"}));
}

TEST_F(MouseMessageTest, TheBarsPressNeverDraws) {
  sink_.barTakes = true;
  send(WM_LBUTTONDOWN);
  send(WM_LBUTTONUP);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(sink_.calls, (std::vector<std::string>{"bar down 120,60", "bar up 120,60"}));
}

TEST_F(MouseMessageTest, WithoutALiveStrokeNothingIsCaptured) {
  sink_.live = false;
  send(WM_LBUTTONDOWN);
  EXPECT_EQ(GetCapture(), nullptr);
  send(WM_LBUTTONUP);
  // The press still hides the cursor, though no stroke begins.
  EXPECT_EQ(sink_.calls, (std::vector<std::string>{"bar down 120,60", "hide", "bar up 120,60"}));
}

}  // namespace
}  // namespace view
}  // namespace main
