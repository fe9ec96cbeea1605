/*
 * Sends made-up WM_TOUCH messages through TouchMessage and a real InputRoad, and checks what
 * reaches the sink and that the handle is closed. The fake entry points read and write the globals
 * below, which SetUp resets before each test.
 */
#include "main/view/TouchMessage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace main {
namespace view {
namespace {

// What the fake GetTouchInputInfo reports, and what the fakes saw.
std::vector<TOUCHINPUT> reported;
bool readFails = false;
std::vector<UINT> countsAsked;
std::vector<HTOUCHINPUT> closed;

// Fails on a wrong structure size, so passing anything but sizeof(TOUCHINPUT) shows up as missing
// calls.
BOOL WINAPI fakeGetTouchInputInfo(HTOUCHINPUT, UINT count, PTOUCHINPUT inputs, int size) {
  countsAsked.push_back(count);
  if (readFails || size != static_cast<int>(sizeof(TOUCHINPUT))) return FALSE;
  // Stops at the shorter of the two counts; entries past the end of reported are left untouched.
  for (UINT i = 0; i < count && i < reported.size(); ++i) inputs[i] = reported[i];
  return TRUE;
}
BOOL WINAPI fakeCloseTouchInputHandle(HTOUCHINPUT input) {
  closed.push_back(input);
  return TRUE;
}

// The bar refuses every contact, so that downs and ups go on to the touch calls.
class Sink : public InputRoadSink {
 public:
  bool barDown(float, float) override { return false; }
  void barMove(float, float) override {}
  bool barUp(float, float) override { return false; }
  void touchDown(uint32_t id, float x, float y, float size, uint32_t) override { add("down", id, x, y, size); }
  void touchMove(uint32_t id, float x, float y, float size, uint32_t) override { add("move", id, x, y, size); }
  void touchUp(uint32_t id, float x, float y, float size, uint32_t) override { add("up", id, x, y, size); }
  std::vector<std::string> calls;

 private:
  void add(const char* what, uint32_t id, float x, float y, float size) {
    char text[80];
    std::snprintf(text, sizeof text, "%s %u %g,%g %g", what, id, x, y, size);
    calls.push_back(text);
  }
};

class TouchMessageTest : public ::testing::Test {
 protected:
  // The globals outlive a fixture, so what one test reported or closed would otherwise show in the
  // next.
  void SetUp() override {
    reported.clear();
    readFails = false;
    countsAsked.clear();
    closed.clear();
    entryPoints_ = platform_windows::TouchEntryPoints::resolve(nullptr, nullptr);
    entryPoints_.getTouchInputInfo = fakeGetTouchInputInfo;
    entryPoints_.closeTouchInputHandle = fakeCloseTouchInputHandle;
    window_ = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 100, 50, 300, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override { DestroyWindow(window_); }

  // The count travels in the low word of wParam, where onTouch reads it.
  LRESULT send(UINT count) {
    return message_.onTouch(entryPoints_, window_, MAKEWPARAM(count, 0), kHandle, 9, road_, sink_);
  }

  // Never a real handle: the fakes only record it, and the first test compares it.
  static constexpr LPARAM kHandle = 0x4711;
  platform_windows::TouchEntryPoints entryPoints_;
  HWND window_ = nullptr;
  TouchMessage message_;
  InputRoad road_;
  Sink sink_;
};

// x, y, cx and cy are in hundredths of a pixel, as in a real TOUCHINPUT.
TOUCHINPUT contact(LONG x, LONG y, DWORD id, DWORD flags, DWORD cx, DWORD cy) {
  TOUCHINPUT t = {};
  t.x = x;
  t.y = y;
  t.dwID = id;
  t.dwFlags = flags;
  t.cxContact = cx;
  t.cyContact = cy;
  return t;
}

// With the window at 100,50, x 12000 is 120 - 100 = 20 and y 7050 is 70.5 - 50 = 20.5. A contact
// of 2000 by 3000 gives size (20 + 30) / 2 = 25. The expected list also fixes that the last
// contact comes first, that down and up in one contact give both calls, and that id 0x301 arrives
// as 1.
TEST_F(TouchMessageTest, ContactsReachTheRoadInClientPixelsAndTheHandleIsClosed) {
  reported = {contact(12000, 6000, 0x301, TOUCHEVENTF_DOWN, 2000, 3000),
              contact(15000, 7050, 2, TOUCHEVENTF_DOWN | TOUCHEVENTF_UP, 0, 0)};
  EXPECT_EQ(send(2), 0);
  EXPECT_EQ(sink_.calls, (std::vector<std::string>{"down 2 50,20.5 0", "up 2 50,20.5 0", "down 1 20,10 25"}));
  EXPECT_EQ(closed, (std::vector<HTOUCHINPUT>{reinterpret_cast<HTOUCHINPUT>(kHandle)}));
}

TEST_F(TouchMessageTest, AFailedReadDrawsNothingAndStillClosesTheHandle) {
  reported = {contact(12000, 6000, 1, TOUCHEVENTF_DOWN, 0, 0)};
  readFails = true;
  EXPECT_EQ(send(1), 0);
  EXPECT_TRUE(sink_.calls.empty());
  EXPECT_EQ(closed.size(), 1u);
}

// Ids 0 to 255 are read and handed on from the last, so the first call is for 255; 10000,5000 is
// the window's own corner, hence 0,0.
TEST_F(TouchMessageTest, AMessageOf300ContactsReadsTheFirst256) {
  for (DWORD i = 0; i < 300; ++i) reported.push_back(contact(10000, 5000, i, TOUCHEVENTF_MOVE, 0, 0));
  send(300);
  EXPECT_EQ(countsAsked, std::vector<UINT>{256});
  ASSERT_EQ(sink_.calls.size(), 256u);
  EXPECT_EQ(sink_.calls.front(), "move 255 0,0 0");
  EXPECT_EQ(closed.size(), 1u);
}

}  // namespace
}  // namespace view
}  // namespace main
