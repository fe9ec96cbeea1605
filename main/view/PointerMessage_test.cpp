/*
 * Runs a table of pointer messages through PointerMessage::onPointer and compares the calls that
 * come out, in order, as strings. The fake entry points answer from the global reported, which the
 * test loads from the case before each message; a Sink built anew for the case writes down what it
 * is called with. The message goes to a real window, so the bar's screen position 120,60 and the
 * client position 20,10 can be told apart.
 */
#include "main/view/PointerMessage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace main {
namespace view {
namespace {

// What the fake entry points report.
struct Reported {
  // The cases fill these fields by position, so their order matters: {true, PT_TOUCH, true, 0,
  // false} sets pressure to 0 and touchRead to false. Fields a case leaves out keep the defaults
  // here, a readable pen.
  bool typeRead = true;
  POINTER_INPUT_TYPE type = PT_PEN;
  bool penRead = true;
  // The cases expect this pressure as size -0.64.
  UINT32 pressure = 512;
  bool touchRead = true;
  // The touch cases expect size 25, the mean of the two sides: (20 + 30) / 2.
  RECT contact = {10, 10, 30, 40};  // 20 x 30
} reported;

BOOL WINAPI fakeGetPointerType(UINT32, POINTER_INPUT_TYPE* type) {
  *type = reported.type;
  // The type is written even when the read fails. In "type unreadable" it is still PT_PEN, so a
  // handler that ignored the result would go on to draw with the pen.
  return reported.typeRead;
}
BOOL WINAPI fakeGetPointerPenInfo(UINT32, POINTER_PEN_INFO* info) {
  // Nothing but the pressure is filled in; the other members of info stay as the caller left them.
  info->pressure = reported.pressure;
  return reported.penRead;
}
BOOL WINAPI fakeGetPointerTouchInfo(UINT32, POINTER_TOUCH_INFO* info) {
  info->rcContact = reported.contact;
  return reported.touchRead;
}

class Sink : public PointerSink {
 public:
  // The answer of both barDown and barUp; true must end the message there, with no pen or router
  // call after it.
  bool barTakes = false;
  bool live = true;
  std::vector<std::string> calls;

  bool barDown(float x, float y) override { return bar("bar down", x, y); }
  bool barUp(float x, float y) override { return bar("bar up", x, y); }
  // Records nothing and leaves live alone, so "pen down, no stroke" still finds no stroke after
  // the view was asked to make one.
  void prepareLiveStroke() override {}
  bool hasLiveStroke() override { return live; }
  void penDown(uint32_t id, float x, float y, float size, uint32_t) override { add("pen down", id, x, y, size); }
  void penMove(uint32_t id, float x, float y, float size, uint32_t) override { add("pen move", id, x, y, size); }
  void penUp(uint32_t id, float x, float y, float size, uint32_t) override { add("pen up", id, x, y, size); }
  void routerDown(uint32_t id, bool touch, float x, float y, float size, uint32_t) override {
    add(touch ? "touch down" : "other down", id, x, y, size);
  }
  void routerMove(uint32_t id, float x, float y, float size, uint32_t) override { add("router move", id, x, y, size); }
  void routerUp(uint32_t id, float x, float y, float size, uint32_t) override { add("router up", id, x, y, size); }
  void showCursor() override { calls.push_back("cursor"); }

 private:
  bool bar(const char* what, float x, float y) {
    char text[64];
    std::snprintf(text, sizeof text, "%s %g,%g", what, x, y);
    calls.push_back(text);
    return barTakes;
  }
  void add(const char* what, uint32_t id, float x, float y, float size) {
    char text[80];
    // The id is printed in hex, which shows pen calls carrying the whole 0x1234 and router calls
    // its low byte 0x34. %g keeps the sign of zero, so a hovering pen's size reads "-0" and a
    // touch without contact "0".
    std::snprintf(text, sizeof text, "%s %x %g,%g %g", what, id, x, y, size);
    calls.push_back(text);
  }
};

TEST(PointerMessageTest, PointersReachTheirTargets) {
  const struct {
    const char* name;
    UINT message;
    Reported reported;
    bool barTakes;
    bool live;
    std::vector<std::string> calls;
  } cases[] = {
      {"pen down", WM_POINTERDOWN, {}, false, true, {"bar down 120,60", "pen down 1234 20,10 -0.64"}},
      {"pen down, no stroke", WM_POINTERDOWN, {}, false, false, {"bar down 120,60"}},
      {"pen down, unreadable", WM_POINTERDOWN, {true, PT_PEN, false}, false, true, {"bar down 120,60"}},
      {"type unreadable", WM_POINTERDOWN, {false}, false, true, {"bar down 120,60"}},
      {"bar takes the down", WM_POINTERDOWN, {}, true, true, {"bar down 120,60"}},
      {"touch down", WM_POINTERDOWN, {true, PT_TOUCH}, false, true, {"bar down 120,60", "touch down 34 20,10 25"}},
      {"touch down, no contact", WM_POINTERDOWN, {true, PT_TOUCH, true, 0, false}, false, true,
       {"bar down 120,60", "touch down 34 20,10 0"}},
      {"mouse pointer down", WM_POINTERDOWN, {true, PT_MOUSE}, false, true, {"bar down 120,60", "other down 34 20,10 0"}},
      {"pen move", WM_POINTERUPDATE, {}, false, true, {"pen move 1234 20,10 -0.64"}},
      {"pen hovering", WM_POINTERUPDATE, {true, PT_PEN, true, 0}, false, true, {"pen move 1234 20,10 -0", "cursor"}},
      {"pen move, no stroke", WM_POINTERUPDATE, {}, false, false, {"cursor"}},
      // Moves carry the same contact id as the down, or the router never matches them.
      {"touch move", WM_POINTERUPDATE, {true, PT_TOUCH}, false, true, {"router move 34 20,10 25"}},
      {"pen up", WM_POINTERUP, {}, false, true, {"bar up 120,60", "pen up 1234 20,10 -0.64"}},
      {"touch up", WM_POINTERUP, {true, PT_TOUCH}, false, true, {"bar up 120,60", "router up 34 20,10 25"}},
      {"bar takes the up", WM_POINTERUP, {true, PT_TOUCH}, true, true, {"bar up 120,60"}},
  };
  platform_windows::TouchEntryPoints entryPoints = platform_windows::TouchEntryPoints::resolve(nullptr, nullptr);
  entryPoints.getPointerType = fakeGetPointerType;
  entryPoints.getPointerPenInfo = fakeGetPointerPenInfo;
  entryPoints.getPointerTouchInfo = fakeGetPointerTouchInfo;
  // A popup without a border has its client area at the window's corner: 120,60 on the screen less
  // 100,50 gives 20,10.
  HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 100, 50, 300, 200, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  for (const auto& c : cases) {
    // Must come before onPointer, since the fakes read the global and not the case.
    reported = c.reported;
    Sink sink;
    sink.barTakes = c.barTakes;
    sink.live = c.live;
    EXPECT_EQ(PointerMessage::onPointer(entryPoints, window, c.message, 0x1234, MAKELPARAM(120, 60), 7, sink), 0);
    EXPECT_EQ(sink.calls, c.calls) << c.name;
  }
  DestroyWindow(window);
}

}  // namespace
}  // namespace view
}  // namespace main
