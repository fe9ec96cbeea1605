/*
 * Runs the set-up on a real window with fake entry points that write each call down as text, then
 * compares the calls, their order and the window's pen property for versions on both sides of 6.2.
 */
#include "platform_windows/input/TouchRegistration.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform_windows {
namespace {

// Global because the fakes are plain function pointers and can carry no state of their own.
std::vector<std::string> calls;

BOOL WINAPI fakeRegister(HWND, ULONG flags) {
  calls.push_back("register " + std::to_string(flags));
  return TRUE;
}
// The text gives type, size and value: "feedback 7 4 0" is type 7, four bytes, FALSE. The value is
// read as a BOOL, so only settings of that type may come here.
BOOL WINAPI fakeFeedback(HWND, FEEDBACK_TYPE type, DWORD, UINT32 size, const VOID* value) {
  calls.push_back("feedback " + std::to_string(type) + " " + std::to_string(size) + " " +
                  std::to_string(*static_cast<const BOOL*>(value)));
  return TRUE;
}
// Only the first entry is written out; the count shows whether there were more.
BOOL WINAPI fakeGestures(HWND, DWORD, UINT count, PGESTURECONFIG config, UINT size) {
  calls.push_back("gestures " + std::to_string(count) + " " + std::to_string(config->dwID) + " " +
                  std::to_string(config->dwWant) + " " + std::to_string(config->dwBlock) + " " + std::to_string(size));
  return TRUE;
}

TEST(TouchRegistrationTest, FeedbackOffFromWindows8PenServicePropertyBefore) {
  // Starting from the substitutes leaves no touch function pointing into the system.
  TouchEntryPoints entryPoints = TouchEntryPoints::resolve(nullptr, nullptr);
  entryPoints.registerTouchWindow = fakeRegister;
  entryPoints.setWindowFeedbackSetting = fakeFeedback;
  entryPoints.setGestureConfig = fakeGestures;
  // One entry: id 0, nothing wanted, block flag 1 (GC_ALLGESTURES), and 12 bytes for its three
  // DWORDs.
  const std::string gestures = "gestures 1 0 0 1 12";
  const struct {
    DWORD major, minor;
    std::vector<std::string> calls;
    ULONG_PTR property;
  } cases[] = {
      {6, 1, {"register 3", gestures}, 0x00190019},
      {5, 9, {"register 3", gestures}, 0x00190019},
      {6, 2,
       {"register 3", "feedback 1 4 0", "feedback 7 4 0", "feedback 8 4 0", "feedback 9 4 0", "feedback 10 4 0",
        "feedback 11 4 0", gestures},
       0},
      {10, 0,
       {"register 3", "feedback 1 4 0", "feedback 7 4 0", "feedback 8 4 0", "feedback 9 4 0", "feedback 10 4 0",
        "feedback 11 4 0", gestures},
       0},
  };
  for (const auto& c : cases) {
    HWND view = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(view, nullptr);
    // The list outlives a case, so without this the previous case's calls would be compared too.
    calls.clear();
    registerForTouch(entryPoints, view, c.major, c.minor);
    EXPECT_EQ(calls, c.calls) << c.major << "." << c.minor;
    // GetPropW gives null for a property that was not set, hence the expected 0 from 6.2 on.
    EXPECT_EQ(reinterpret_cast<ULONG_PTR>(GetPropW(view, L"MicrosoftTabletPenServiceProperty")), c.property);
    // Windows wants properties removed before their window is destroyed; where none was set this
    // does nothing.
    RemovePropW(view, L"MicrosoftTabletPenServiceProperty");
    DestroyWindow(view);
  }
}

}  // namespace
}  // namespace platform_windows
