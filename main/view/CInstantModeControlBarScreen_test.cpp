// The annotation bar over a window that covers the 1280 x 800 screen, read back from the
// screen once it has slid in with the chalk raised (saved as "annotation_bar.png").
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

#include "classlib/CProfile.h"
#include "classlib/wnd/CWnd.h"
#include "classlib/wnd/WndTestSupport.h"
#include "main/view/CInstantModeControlBar.h"
#include "platform/view/ToolsInfo.h"
#include "platform/view/controlbar/ControlBarTestSupport.h"
#include "platform_windows/gdi/CVkBitmap.h"
#include "platform_windows/gdi/GdiplusSession.h"
#include "platform_windows/gdi/ScreenPictureTestSupport.h"
#include "platform_windows/gui/CDispatcherWnd.h"
#include "platform_windows/gui/GuiTestSupport.h"
#include "platform_windows/input/SystemInputTestSupport.h"

namespace main {
namespace view {
namespace {

using platform_windows::testsupport::captureScreen;

constexpr COLORREF kViewColour = RGB(40, 120, 200);

// A window that counts the left-button presses it receives.
class ClickedWindow : public CWnd {
 public:
  int presses = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_LBUTTONDOWN) ++presses;
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

TEST(CInstantModeControlBarScreenTest, BandAtTheBottomOfTheScreen) {
  ASSERT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
  ASSERT_EQ(GetSystemMetrics(SM_CYSCREEN), 800);
  platform_windows::GdiplusSession gdiplus;
  ASSERT_TRUE(gdiplus.ok());
  platform_windows::CDispatcherWnd dispatcher;
  ASSERT_TRUE(dispatcher.Create()) << "no window: is DISPLAY set?";
  AfxGetProfile().WriteProfileInt(L"PalmSize", L"Use", 1);

  const CRect area(0, 0, 1280, 800);
  // Topmost, as a view group is.
  ClickedWindow view;
  HBRUSH viewBrush = CreateSolidBrush(kViewColour);
  ASSERT_TRUE(view.CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST,
                            AfxRegisterWndClass(0, LoadCursor(nullptr, IDC_ARROW), viewBrush), L"view",
                            WS_POPUP | WS_VISIBLE, area, nullptr, 0));
  quillora::view::controlbar::testsupport::RecordingListener listener;
  auto bar = std::make_unique<CInstantModeControlBar>(&listener, 0.0625f, FALSE);
  ASSERT_TRUE(bar->create(&view, area));
  bar->setBounds(area.left, area.top, area.Width(), area.Height());
  bar->applyToolsInfo(quillora::view::ToolsInfo::defaultBlob());
  const DWORD placed = GetTickCount();
  // The slide (250 ms) and the chalk's raise and panel (300 ms) end well within a second.
  ASSERT_TRUE(::testsupport::pumpUntil([&] { return !bar->sliding() && GetTickCount() - placed > 1000; }, 10000));
  ASSERT_EQ(bar->barHeight(), 50);

  platform_windows::CVkBitmap shot;
  ASSERT_TRUE(::testsupport::pumpUntil(
      [&] { return captureScreen(area, shot) && platform_windows::testsupport::pixelAt(shot, 100, 750) == 0xAAAAAA; },
      5000))
      << "the band's top line never reached the screen";
  EXPECT_TRUE(platform_windows::testsupport::looksLikeReference(shot.bitmap(), "annotation_bar.png"));
  EXPECT_EQ(platform_windows::testsupport::pixelAt(shot, 100, 300), platform_windows::testsupport::rgbOf(kViewColour));

  // A click into the view activates it; the bar, put back above it, still shows its band.
  ASSERT_TRUE(platform_windows::testsupport::clickAt(640, 300));
  ASSERT_TRUE(::testsupport::pumpUntil([&] { return view.presses == 1; })) << "the view took no click";
  // Wine has now stacked the view above its own bar: the band is gone from the screen.
  EXPECT_TRUE(bar->raiseAboveOwner());
  EXPECT_TRUE(::testsupport::pumpUntil(
      [&] { return captureScreen(area, shot) && platform_windows::testsupport::pixelAt(shot, 100, 750) == 0xAAAAAA; },
      5000))
      << "the band is gone after a click in the view";

  bar.reset();
  view.DestroyWindow();
  DeleteObject(viewBrush);
  AfxGetProfile().WriteProfileInt(L"PalmSize", L"Use", 0);
}

}  // namespace
}  // namespace view
}  // namespace main
