// The touch size setting window under Wine with touch input injected as WM_TOUCH (fake
// touch functions): pen and eraser strokes of set band sizes, the confirming tap that
// hands the palm size to the bar's listener and closes the window, the warning for
// constant sizes, a partial stroke, its rectangle, its caption that cannot be dragged, and
// its three stages (touch_size_stages.png).
#include "main/view/controlbar/CPalmSizeSetting.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/document/PictureTestSupport.h"
#include "platform/view/controlbar/ControlBarTestSupport.h"
#include "platform/view/controlbar/MemoryBarServices.h"
#include "platform_windows/gdi/GdiplusSession.h"

namespace main {
namespace view {
namespace controlbar {
namespace {

namespace cb = quillora::view::controlbar;
using Strings = std::vector<std::string>;

// The one contact the next WM_TOUCH reports.
TOUCHINPUT nextInput{};
int closedHandles = 0;

BOOL WINAPI fakeGetTouchInputInfo(HTOUCHINPUT, UINT count, PTOUCHINPUT inputs, int) {
  if (count < 1) return FALSE;
  inputs[0] = nextInput;
  return TRUE;
}
BOOL WINAPI fakeCloseTouchInputHandle(HTOUCHINPUT) {
  ++closedHandles;
  return TRUE;
}
// The pointer the next WM_POINTER message reports: its type, screen point and contact size.
POINTER_INPUT_TYPE nextPointerType = PT_TOUCH;
POINT nextPointerAt{};
LONG nextContact = 0;

BOOL WINAPI fakeGetPointerType(UINT32, POINTER_INPUT_TYPE* type) {
  *type = nextPointerType;
  return TRUE;
}
BOOL WINAPI fakeGetPointerInfo(UINT32, POINTER_INFO* info) {
  *info = POINTER_INFO{};
  info->pointerType = nextPointerType;
  info->ptPixelLocation = nextPointerAt;
  return TRUE;
}
BOOL WINAPI fakeGetPointerTouchInfo(UINT32, POINTER_TOUCH_INFO* info) {
  if (nextPointerType != PT_TOUCH) return FALSE;
  *info = POINTER_TOUCH_INFO{};
  info->rcContact = {0, 0, nextContact, nextContact};
  return TRUE;
}
BOOL WINAPI fakeRegister(HWND, ULONG) { return TRUE; }
BOOL WINAPI fakeUnregister(HWND) { return TRUE; }

platform_windows::TouchEntryPoints fakeEntryPoints() {
  platform_windows::TouchEntryPoints points = platform_windows::touchEntryPoints();
  points.getTouchInputInfo = fakeGetTouchInputInfo;
  points.closeTouchInputHandle = fakeCloseTouchInputHandle;
  points.registerTouchWindow = fakeRegister;
  points.unregisterTouchWindow = fakeUnregister;
  points.getPointerType = fakeGetPointerType;
  points.getPointerInfo = fakeGetPointerInfo;
  points.getPointerTouchInfo = fakeGetPointerTouchInfo;
  return points;
}

// The window's time, set by the test.
class HandEnvironment : public platform_windows::GuiEnvironment {
 public:
  uint32_t tick = 50000;
  uint32_t now() override { return tick; }
};

// The window with its painting open to the test.
class PaintedPalmSizeSetting : public CPalmSizeSetting {
 public:
  using CPalmSizeSetting::CPalmSizeSetting;
  using CPalmSizeSetting::paintClient;
};

void pump() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

class CPalmSizeSettingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = new PaintedPalmSizeSetting(&bar, entryPoints);
    window->setEnvironment(&environment);
    ASSERT_TRUE(window->create(nullptr));
    bar.setWindowOnBar(window);
    handle = window->GetSafeHwnd();
  }
  void TearDown() override {
    if (IsWindow(handle)) bar.windowOnBarSlot().get()->close();
  }

  // One contact event at (x, y) of the window's coordinates with that size.
  void touch(DWORD flags, int32_t x, int32_t y, float size) {
    RECT rect;
    GetWindowRect(handle, &rect);
    nextInput = TOUCHINPUT{};
    nextInput.x = (rect.left + x) * 100;
    nextInput.y = (rect.top + y) * 100;
    nextInput.cxContact = nextInput.cyContact = static_cast<DWORD>(size * 100.0f);
    nextInput.dwFlags = flags;
    SendMessageW(handle, WM_TOUCH, 1, 0x1234);
  }
  // A stroke down the content area, one move per band from firstBand with its size.
  void stroke(const std::vector<float>& sizes, int32_t firstBand = 0) {
    const RECT content = window->contentRect();
    const int32_t band = (content.bottom - content.top) / 7;
    const int32_t x = (content.left + content.right) / 2;
    touch(TOUCHEVENTF_DOWN, x, content.top + firstBand * band, sizes.front());
    for (size_t i = 0; i < sizes.size(); ++i) {
      touch(TOUCHEVENTF_MOVE, x, content.top + (firstBand + static_cast<int32_t>(i)) * band + band / 2, sizes[i]);
    }
    touch(TOUCHEVENTF_UP, x, content.bottom - 1, 0);
  }

  platform_windows::GdiplusSession gdiplus;
  platform_windows::TouchEntryPoints entryPoints = fakeEntryPoints();
  HandEnvironment environment;
  Strings log;
  cb::testsupport::RecordingListener listener;
  cb::testsupport::TestBar bar{&listener, 0.25f, std::make_unique<cb::MemoryBarServices>(), &log};
  PaintedPalmSizeSetting* window = nullptr;  // deletes itself
  HWND handle = nullptr;
};

TEST_F(CPalmSizeSettingTest, PenThenEraserThenATapStoresThePalmSizeAndCloses) {
  closedHandles = 0;
  stroke({3, 3, 4, 4, 5, 4, 3});
  EXPECT_EQ(window->measure().stage(), PalmSizeMeasure::kEraser);
  EXPECT_EQ(window->measure().penSize(), 5.0f);
  stroke({9, 12, 12, 11, 10, 10, 9});
  EXPECT_EQ(window->measure().stage(), PalmSizeMeasure::kConfirm);
  EXPECT_EQ(window->measure().eraserSize(), 9.0f);
  EXPECT_EQ(closedHandles, 18);  // every message's handle closed
  EXPECT_TRUE(listener.calls.empty());

  touch(TOUCHEVENTF_DOWN, 40, 80, 6);
  EXPECT_EQ(listener.calls, Strings{"setScale 7.000000"});
  touch(TOUCHEVENTF_UP, 40, 80, 0);  // the same contact's up, after the close was posted
  pump();
  EXPECT_FALSE(IsWindow(handle));
  EXPECT_EQ(bar.windowOnBarSlot().get(), nullptr);
}

TEST_F(CPalmSizeSettingTest, PointerInputMeasuresTouchContactsButNotPens) {
  const RECT content = window->contentRect();
  const int32_t band = (content.bottom - content.top) / 7;
  const auto pointerStroke = [&](POINTER_INPUT_TYPE type, const std::vector<LONG>& contacts) {
    nextPointerType = type;
    const auto send = [&](UINT message, int32_t y, LONG contact) {
      nextPointerAt = {(content.left + content.right) / 2, y};
      ClientToScreen(handle, &nextPointerAt);
      nextContact = contact;
      SendMessageW(handle, message, MAKEWPARAM(7, 0), 0);
    };
    send(WM_POINTERDOWN, content.top, contacts.front());
    for (size_t i = 0; i < contacts.size(); ++i) {
      send(WM_POINTERUPDATE, content.top + static_cast<int32_t>(i) * band + band / 2, contacts[i]);
    }
    send(WM_POINTERUP, content.bottom - 1, 0);
  };
  pointerStroke(PT_PEN, {3, 3, 4, 4, 5, 4, 3});  // a pen reports no size: every band stays 0
  EXPECT_EQ(window->measure().stage(), PalmSizeMeasure::kPen);
  pointerStroke(PT_TOUCH, {3, 3, 4, 4, 5, 4, 3});  // (width + height) / 2 of the contact
  EXPECT_EQ(window->measure().stage(), PalmSizeMeasure::kEraser);
  EXPECT_EQ(window->measure().penSize(), 5.0f);
}

TEST_F(CPalmSizeSettingTest, ConstantSizesWarnAndAPartialStrokeChangesNothing) {
  stroke({5, 5, 5}, 4);  // from the middle: only three bands
  EXPECT_EQ(window->measure().stage(), PalmSizeMeasure::kPen);
  stroke({3, 3, 4, 4, 5, 4, 3});
  stroke({4, 4, 4, 4, 4, 4, 4});
  EXPECT_EQ(window->measure().stage(), PalmSizeMeasure::kPen);
  EXPECT_EQ(window->message(),
            CString(L"Unable to get touch size information.\nMake sure that this touch product\nsupports the size "
                    L"information\nof a touched object."));
  stroke({3, 3, 4, 4, 5, 4, 3});
  stroke({5, 6, 7, 7, 6, 6, 5});  // smallest equal to the pen's: again, no warning
  EXPECT_EQ(window->measure().stage(), PalmSizeMeasure::kPen);
  EXPECT_TRUE(window->message().IsEmpty());
  EXPECT_TRUE(listener.calls.empty());
  // After a warning, the next measured pen stroke takes it away.
  stroke({3, 3, 4, 4, 5, 4, 3});
  stroke({4, 4, 4, 4, 4, 4, 4});
  ASSERT_FALSE(window->message().IsEmpty());
  stroke({3, 3, 4, 4, 5, 4, 3});
  EXPECT_EQ(window->measure().stage(), PalmSizeMeasure::kEraser);
  EXPECT_TRUE(window->message().IsEmpty());
}

TEST_F(CPalmSizeSettingTest, RectangleTitleAndCaptionThatCannotBeDragged) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  GetMonitorInfoW(MonitorFromWindow(nullptr, MONITOR_DEFAULTTONEAREST), &info);
  const TouchSizeRect expected =
      touchSizeWindowRect({info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom});
  RECT rect;
  GetWindowRect(handle, &rect);
  EXPECT_EQ(rect.left, expected.left);
  EXPECT_EQ(rect.top, expected.top);
  EXPECT_EQ(rect.right, expected.right);
  EXPECT_EQ(rect.bottom, expected.bottom);
  EXPECT_EQ(window->monitorSize(), (info.rcMonitor.right - info.rcMonitor.left + info.rcMonitor.bottom - info.rcMonitor.top) / 2);
  wchar_t title[64] = {};
  GetWindowTextW(handle, title, 64);
  EXPECT_STREQ(title, L"Touch Size Setting");
  // The middle of the caption: the frame would start a drag there.
  const LRESULT hit = SendMessageW(handle, WM_NCHITTEST, 0, MAKELPARAM((rect.left + rect.right) / 2, rect.top + window->captionHeight() / 2));
  EXPECT_EQ(hit, HTNOWHERE);
}

// The content area painted at time t since the window opened.
quillora::Ptr<quillora::bitmap::wBitmap32> painted(PaintedPalmSizeSetting& window, HandEnvironment& environment,
                                                  uint32_t t, uint32_t opened) {
  environment.tick = opened + t;
  RECT client;
  GetClientRect(window.GetSafeHwnd(), &client);
  platform_windows::CVkBitmap target;
  target.create(32, client.right, client.bottom);
  CDC dc(target.dc());
  const RECT content = window.contentRect();
  window.paintClient(&dc, content);
  const int32_t W = content.right - content.left, H = content.bottom - content.top;
  auto picture = quillora::bitmap::wBitmap32::create(W, H);
  for (int32_t y = 0; y < H; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(target.row(content.top + y)) + content.left;
    for (int32_t x = 0; x < W; ++x) picture->row(y)[x] = 0xFF000000u | row[x];
  }
  return picture;
}

// The pen stage with the constant-size warning (t 900: the pen half-way down), the eraser
// stage during a stroke (t 0: the eraser large at the top; bands measured, the contact's
// circle) and the confirm stage, side by side.
TEST_F(CPalmSizeSettingTest, StagesPicture) {
  const uint32_t opened = environment.tick;
  stroke({3, 3, 4, 4, 5, 4, 3});
  stroke({4, 4, 4, 4, 4, 4, 4});
  auto pen = painted(*window, environment, 900, opened);
  stroke({3, 3, 4, 4, 5, 4, 3});
  const RECT content = window->contentRect();
  const int32_t band = (content.bottom - content.top) / 7;
  const int32_t x = (content.left + content.right) / 2;
  touch(TOUCHEVENTF_DOWN, x, content.top, 9);
  for (int32_t i = 0; i < 3; ++i) touch(TOUCHEVENTF_MOVE, x, content.top + i * band + band / 2, 9.0f + static_cast<float>(i));
  auto eraser = painted(*window, environment, 0, opened);
  for (int32_t i = 3; i < 7; ++i) touch(TOUCHEVENTF_MOVE, x, content.top + i * band + band / 2, 12);
  touch(TOUCHEVENTF_UP, x, content.bottom - 1, 0);
  ASSERT_EQ(window->measure().stage(), PalmSizeMeasure::kConfirm);
  auto confirm = painted(*window, environment, 500, opened);

  const int32_t W = pen->width(), H = pen->height();
  auto sheet = quillora::bitmap::wBitmap32::create(3 * W + 20, H);
  for (int32_t y = 0; y < H; ++y) {
    uint32_t* row = sheet->row(y);
    for (int32_t x0 = 0; x0 < 3 * W + 20; ++x0) row[x0] = 0xFFFFFFFFu;
    const quillora::bitmap::wBitmap32* panels[] = {pen.get(), eraser.get(), confirm.get()};
    for (int32_t p = 0; p < 3; ++p) {
      for (int32_t x0 = 0; x0 < W; ++x0) row[p * (W + 10) + x0] = panels[p]->row(y)[x0];
    }
  }
  EXPECT_TRUE(quillora::document::testsupport::looksLikeReference(*sheet, "touch_size_stages.png"));
}

}  // namespace
}  // namespace controlbar
}  // namespace view
}  // namespace main
