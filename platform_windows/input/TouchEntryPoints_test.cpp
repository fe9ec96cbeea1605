/*
 * Checks both outcomes of the lookup: without modules the substitutes must answer, and with the
 * real user32 the table must hold the addresses that GetProcAddress gives. The process-wide table
 * is checked last, through one of its entries.
 */
#include "platform_windows/input/TouchEntryPoints.h"

#include <gtest/gtest.h>

namespace platform_windows {
namespace {

TEST(TouchEntryPointsTest, MissingFunctionsFailAndTheDpiComesFromTheScreen) {
  // Null for both modules forces the fallback for each entry, so the result does not depend on the
  // Windows version the test runs on.
  const TouchEntryPoints t = TouchEntryPoints::resolve(nullptr, nullptr);
  EXPECT_FALSE(t.registerTouchWindow(nullptr, 3));
  EXPECT_FALSE(t.unregisterTouchWindow(nullptr));
  TOUCHINPUT inputs[2] = {};
  // The handle 1 is made up; it reaches no system function, as the substitute ignores its
  // arguments.
  EXPECT_FALSE(t.getTouchInputInfo(reinterpret_cast<HTOUCHINPUT>(1), 2, inputs, sizeof(TOUCHINPUT)));
  EXPECT_FALSE(t.closeTouchInputHandle(reinterpret_cast<HTOUCHINPUT>(1)));
  GESTURECONFIG config = {0, 0, GC_ALLGESTURES};
  EXPECT_FALSE(t.setGestureConfig(nullptr, 0, 1, &config, sizeof config));
  BOOL off = FALSE;
  EXPECT_FALSE(t.setWindowFeedbackSetting(nullptr, FEEDBACK_TOUCH_CONTACTVISUALIZATION, 0, sizeof off, &off));
  POINTER_INPUT_TYPE type = PT_MOUSE;
  POINTER_INFO info = {};
  POINTER_TOUCH_INFO touch = {};
  POINTER_PEN_INFO pen = {};
  EXPECT_FALSE(t.getPointerType(1, &type));
  EXPECT_FALSE(t.getPointerInfo(1, &info));
  EXPECT_FALSE(t.getPointerTouchInfo(1, &touch));
  EXPECT_FALSE(t.getPointerPenInfo(1, &pen));
  EXPECT_EQ(t.getSystemMetricsForDpi, nullptr);

  // The expected values are read from the screen too, so the test holds at any display scaling.
  HDC screen = GetDC(nullptr);
  const UINT wantX = static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSX));
  const UINT wantY = static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSY));
  ReleaseDC(nullptr, screen);
  UINT dpiX = 0, dpiY = 0;
  // Another made-up handle: the call must succeed without looking at the monitor. Starting both
  // values at 0 shows that they are written.
  EXPECT_EQ(t.getDpiForMonitor(reinterpret_cast<HMONITOR>(0x1234), 0, &dpiX, &dpiY), S_OK);
  EXPECT_EQ(dpiX, wantX);
  EXPECT_EQ(dpiY, wantY);
}

TEST(TouchEntryPointsTest, PresentFunctionsAreTheSystemsOwn) {
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  ASSERT_NE(user32, nullptr);
  const TouchEntryPoints t = TouchEntryPoints::resolve(user32, nullptr);
  // Casting to void* lets one array hold pointers of different signatures.
  const struct {
    const char* name;
    void* resolved;
  } cases[] = {
      {"RegisterTouchWindow", reinterpret_cast<void*>(t.registerTouchWindow)},
      {"GetTouchInputInfo", reinterpret_cast<void*>(t.getTouchInputInfo)},
      {"CloseTouchInputHandle", reinterpret_cast<void*>(t.closeTouchInputHandle)},
      {"GetPointerType", reinterpret_cast<void*>(t.getPointerType)},
      {"GetPointerPenInfo", reinterpret_cast<void*>(t.getPointerPenInfo)},
  };
  for (const auto& c : cases) {
    // Must hold whether or not the system has the function, since each of these five has a
    // substitute.
    ASSERT_NE(c.resolved, nullptr) << c.name;
    // Some systems (Wine) lack a few of them: a stand-in then.
    FARPROC own = GetProcAddress(user32, c.name);
    if (own != nullptr) EXPECT_EQ(c.resolved, reinterpret_cast<void*>(own)) << c.name;
  }
  // The process table is the system's own too.
  FARPROC registerTouchWindow = GetProcAddress(user32, "RegisterTouchWindow");
  // Unlike in the loop, the function has to exist here: otherwise a substitute would be compared
  // with null.
  ASSERT_NE(registerTouchWindow, nullptr);
  EXPECT_EQ(reinterpret_cast<void*>(touchEntryPoints().registerTouchWindow),
            reinterpret_cast<void*>(registerTouchWindow));
}

}  // namespace
}  // namespace platform_windows
