// A test bar on a real layered popup over a window, under Wine: the band slides in, is
// read back from the screen (saved as "bar_frame.png" in the working folder), and
// clicks land where the bar drew and, above the band, on the window below.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "classlib/wnd/CWnd.h"
#include "classlib/wnd/WndTestSupport.h"
#include "platform/view/controlbar/ControlBarTestSupport.h"
#include "platform_windows/gdi/CVkBitmap.h"
#include "platform_windows/gdi/GdiplusSession.h"
#include "platform_windows/gdi/ScreenPictureTestSupport.h"
#include "platform_windows/gui/CDispatcherWnd.h"
#include "platform_windows/gui/GuiTestSupport.h"
#include "platform_windows/input/SystemInputTestSupport.h"
#include "platform_windows/layered/LayeredWindowServices.h"

namespace platform_windows {
namespace {

using quillora::view::controlbar::testsupport::RecordingListener;
using quillora::view::controlbar::testsupport::ScriptedTouchable;
using quillora::view::controlbar::testsupport::TestBar;

constexpr COLORREF kViewColour = RGB(40, 120, 200);

// A window that counts the left-button presses it receives.
class ClickedWindow : public CWnd {
 public:
  int presses = 0;
  ~ClickedWindow() override { DestroyWindow(); }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_LBUTTONDOWN) ++presses;
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

TEST(LayeredBarTest, BandOnTheScreenAndClicksAboveItReachTheWindowBelow) {
  GdiplusSession gdiplus;
  ASSERT_TRUE(gdiplus.ok());
  CDispatcherWnd dispatcher;
  ASSERT_TRUE(dispatcher.Create()) << "no window: is DISPLAY set?";

  const CRect area = ::testsupport::shownArea(320, 240);
  ClickedWindow view;
  HBRUSH viewBrush = CreateSolidBrush(kViewColour);
  ASSERT_TRUE(view.CreateEx(0, AfxRegisterWndClass(0, LoadCursor(nullptr, IDC_ARROW), viewBrush), L"view",
                            WS_POPUP | WS_VISIBLE, area, nullptr, 0));
  ClickedWindow barWindow;
  ASSERT_TRUE(barWindow.CreateEx(WS_EX_LAYERED | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST,
                                 AfxRegisterWndClass(0, LoadCursor(nullptr, IDC_ARROW)), L"bar",
                                 WS_POPUP | WS_VISIBLE, area, &view, 0));

  RecordingListener listener;
  std::vector<std::string> log;
  TestBar bar(&listener, 0.25f, std::make_unique<LayeredWindowServices>(&barWindow), &log);
  ScriptedTouchable button("A", 20, 10, 60, 50, 0xFF3FA0FF, &log);
  bar.items = {&button};
  bar.setBounds(area.left, area.top, area.Width(), area.Height());
  const int band = bar.barHeight();
  ASSERT_EQ(band, 60);
  ASSERT_TRUE(::testsupport::pumpUntil([&] { return bar.countCodes(10) == 1 && !bar.sliding(); }, 10000))
      << "the slide did not run";
  ASSERT_FALSE(bar.presents.empty());
  // The window covers what the last frame drew: the band.
  CRect placed;
  barWindow.GetWindowRect(&placed);
  EXPECT_EQ(placed, CRect(area.left, area.bottom - band, area.right, area.bottom));

  // The band in the screen (premultiplied: the layered window's partial alpha is drawn
  // opaque here), the view above it.
  CVkBitmap shot;
  const int bandTop = area.Height() - band;
  ASSERT_TRUE(::testsupport::pumpUntil(
      [&] { return testsupport::captureScreen(area, shot) && testsupport::pixelAt(shot, 100, bandTop) == 0xAAAAAA; }, 5000))
      << "the band's top line never reached the screen";
  EXPECT_TRUE(testsupport::looksLikeReference(shot.bitmap(), "bar_frame.png"));
  EXPECT_EQ(testsupport::pixelAt(shot, 100, bandTop - 1), testsupport::rgbOf(kViewColour));
  EXPECT_EQ(testsupport::pixelAt(shot, 100, bandTop + 1), 0x0E0E0Eu);
  EXPECT_EQ(testsupport::pixelAt(shot, 100, area.Height() - 1), 0x000000u);
  EXPECT_EQ(testsupport::pixelAt(shot, 40, bandTop + 30), 0x3FA0FFu);

  // On the band the bar's window has the click; above it the view does.
  ASSERT_TRUE(testsupport::clickAt(area.left + 150, area.bottom - band / 2));
  ASSERT_TRUE(::testsupport::pumpUntil([&] { return barWindow.presses == 1; })) << "the band took no click";
  EXPECT_EQ(view.presses, 0);
  ASSERT_TRUE(testsupport::clickAt(area.left + 150, area.bottom - band - 40));
  ASSERT_TRUE(::testsupport::pumpUntil([&] { return view.presses == 1; })) << "the click above the band was lost";
  EXPECT_EQ(barWindow.presses, 1);

  barWindow.DestroyWindow();
  view.DestroyWindow();
  DeleteObject(viewBrush);
}

}  // namespace
}  // namespace platform_windows
