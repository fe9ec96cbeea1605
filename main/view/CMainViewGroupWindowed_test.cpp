// Windowed note pages under Wine: the frame's place and least size, the page re-fitted on
// every size but a minimised one, nothing painted before the first page, the bar that
// follows the frame (windowed_note.png in the test's folder). It has the desktop alone.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "main/view/CMainViewGroup.h"
#include "main/view/ViewTestSupport.h"
#include "platform/archive/QuilloraArchive.h"
#include "platform/dataspace/DirectBinaryIO.h"
#include "platform/document/PictureTestSupport.h"
#include "platform_windows/gdi/GdiplusSession.h"

namespace main {
namespace view {
namespace {

using quillora::Ptr;
using quillora::bitmap::wBitmap32;
using quillora::document::QuilloraArchive;
using testsupport::captureScreen;
using testsupport::FakeMainWnd;
using testsupport::MemoryUserInfo;
using testsupport::pumpFor;
using testsupport::pumpUntil;
using testsupport::rgbAt;
using testsupport::savePicture;
using testsupport::ViewThread;

TEST(WindowedGeometryTest, FrameIsTheMonitorLessAFifthEachSideAndTracksNoSmallerThanTwoFifths) {
  const struct {
    RECT monitor;
    RECT frame;
    SIZE least;
  } cases[] = {
      {{0, 0, 1920, 1080}, {384, 216, 1536, 864}, {768, 432}},
      {{1920, 0, 3200, 800}, {2176, 160, 2944, 640}, {512, 320}},
      // Truncated towards zero on both.
      {{0, 0, 1366, 768}, {273, 153, 1093, 615}, {546, 306}},
  };
  for (const auto& c : cases) {
    const RECT frame = CMainViewGroup::windowedRect(c.monitor);
    EXPECT_EQ(frame.left, c.frame.left);
    EXPECT_EQ(frame.top, c.frame.top);
    EXPECT_EQ(frame.right, c.frame.right);
    EXPECT_EQ(frame.bottom, c.frame.bottom);
    const SIZE least =
        CMainViewGroup::windowedMinTrack(c.monitor.right - c.monitor.left, c.monitor.bottom - c.monitor.top);
    EXPECT_EQ(least.cx, c.least.cx) << c.monitor.right;
    EXPECT_EQ(least.cy, c.least.cy) << c.monitor.right;
  }
  EXPECT_EQ(CMainViewGroup::windowedMinTrack(0, 0).cx, 0);
}

class WindowedNoteTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(thread.created) << "no window: is DISPLAY set?"; }
  void TearDown() override {
    if (main.group) {
      main.group->DestroyWindow();
      pumpUntil([&] { return main.group == nullptr; }, 20000);
    }
  }

  static bool pageShown(CMainViewGroup* group) {
    QuilloraArchive* archive = group->archive();
    return group->pageEditWindow() && group->pageEditWindow()->road().dib().bits() && archive && archive->page() &&
           archive->isPageComplete();
  }

  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  platform_windows::GdiplusSession gdiplus;
  ViewThread thread;
  MemoryUserInfo user;
  FakeMainWnd main;
};

TEST_F(WindowedNoteTest, AResizableFrameWhosePageAndBarFollowEverySizeButAMinimisedOne) {
  auto* group = new CMainViewGroup(&user.user);
  ASSERT_TRUE(group->create(CViewGroup::kWindowedNote, 0, 0, width, height, 96, 96));
  main.group = group;
  ASSERT_TRUE(pumpUntil([&] { return pageShown(group); }));
  pumpFor(300);

  // A framed, resizable window, not topmost, in the middle of the monitor.
  const LONG style = GetWindowLongW(group->GetSafeHwnd(), GWL_STYLE);
  EXPECT_EQ(style & WS_THICKFRAME, WS_THICKFRAME);
  EXPECT_EQ(GetWindowLongW(group->GetSafeHwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  const RECT expected = CMainViewGroup::windowedRect(RECT{0, 0, width, height});
  RECT win;
  group->GetWindowRect(&win);
  EXPECT_EQ(win.left, expected.left);
  EXPECT_EQ(win.top, expected.top);
  EXPECT_EQ(win.right, expected.right);
  EXPECT_EQ(win.bottom, expected.bottom);

  // The least tracking size comes from the monitor.
  MINMAXINFO minMax = {};
  group->SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&minMax));
  const SIZE least = CMainViewGroup::windowedMinTrack(width, height);
  EXPECT_EQ(minMax.ptMinTrackSize.x, least.cx);
  EXPECT_EQ(minMax.ptMinTrackSize.y, least.cy);

  // The page view fills the client area; the bar spans its width with a band from the
  // frame's shorter side.
  CPageEditWindow* view = group->pageEditWindow();
  CMainWindowControlBar* bar = group->mainWindowControlBar();
  ASSERT_NE(bar, nullptr);
  RECT client, viewRect;
  group->GetClientRect(&client);
  view->GetClientRect(&viewRect);
  EXPECT_EQ(viewRect.right, client.right);
  EXPECT_EQ(viewRect.bottom, client.bottom);
  EXPECT_EQ(bar->width(), client.right);
  const float share = group->monitorBarScale();
  EXPECT_FLOAT_EQ(share, static_cast<float>(CMainControlBar::barScale(RECT{0, 0, width, height}) * 0.05 * 96.0 / 44.0));
  EXPECT_EQ(bar->barHeight(),
            static_cast<int>(static_cast<float>(std::min<int>(client.right, win.bottom - win.top)) * share));
  const PagePlaceView before = view->road().pagePlace();
  ASSERT_GT(before.width, 0);

  platform_windows::CVkBitmap shot;
  ASSERT_TRUE(captureScreen(RECT{0, 0, width, height}, shot));
  EXPECT_TRUE(savePicture(shot, "windowed_note.png"));
  // The page's paper inside the frame, the desk beside it.
  POINT paper = {before.left + before.width / 2, before.top + before.height / 2};
  group->ClientToScreen(&paper);
  EXPECT_EQ(rgbAt(shot, paper.x, paper.y), 0xFFFFFFu);

  // Minimised: the page keeps its place and bitmaps.
  group->ShowWindow(SW_MINIMIZE);
  pumpFor(200);
  EXPECT_EQ(view->road().pagePlace().width, before.width);
  EXPECT_EQ(view->road().pagePlace().height, before.height);
  EXPECT_NE(view->road().screenLayer(), nullptr);
  EXPECT_EQ(bar->width(), client.right);
  group->ShowWindow(SW_RESTORE);
  pumpFor(200);

  // A taller frame re-fits the page and the bar follows.
  const int newW = (win.right - win.left) * 5 / 4, newH = (win.bottom - win.top) * 5 / 4;
  group->MoveWindow(win.left / 2, win.top / 2, newW, newH, TRUE);
  pumpFor(200);
  group->GetClientRect(&client);
  view->GetClientRect(&viewRect);
  EXPECT_EQ(viewRect.right, client.right);
  EXPECT_EQ(viewRect.bottom, client.bottom);
  EXPECT_GT(view->road().pagePlace().height, before.height);
  EXPECT_EQ(view->road().screenLayer()->width(), client.right);
  EXPECT_EQ(bar->width(), client.right);
  group->GetWindowRect(&win);
  const int frame = GetSystemMetrics(SM_CYFRAME);
  EXPECT_EQ(bar->top(), win.top - frame);
  EXPECT_EQ(bar->left(), win.left + ((win.right - win.left) - client.right) / 2);

  // Requests meant for the full-screen pages leave the windowed ones alone.
  group->requestClose();
  EXPECT_EQ(group->closeGroup(), FALSE);
  pumpFor(50);
  EXPECT_TRUE(IsWindow(group->GetSafeHwnd()));
}

// Before the first page has arrived a resize makes no bitmaps, so nothing is painted; the
// page shows once it arrives.
TEST_F(WindowedNoteTest, AResizeBeforeTheFirstPageMakesNoBitmaps) {
  CWnd frame;
  const CString className =
      AfxRegisterWndClass(0, LoadCursorW(nullptr, IDC_ARROW), static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  ASSERT_TRUE(frame.CreateEx(0, className, L"frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 640, 400), nullptr, 0));
  Ptr<quillora::dataspace::DirectBinaryIO> channel = main.getDirectBinaryIO(FALSE);
  Ptr<QuilloraArchive> archive = new QuilloraArchive(channel);
  CPageEditWindow view(0.05f);
  ASSERT_TRUE(view.create(archive, channel, &frame));
  // No message has been pumped: the page is still on its way.
  ASSERT_FALSE(archive->page());
  view.MoveWindow(0, 0, 500, 300, TRUE);
  EXPECT_EQ(view.road().screenLayer(), nullptr);
  EXPECT_EQ(view.road().dib().bits(), nullptr);
  ASSERT_TRUE(pumpUntil([&] { return archive->page() && view.road().screenLayer() != nullptr; }));
  EXPECT_EQ(view.road().screenLayer()->width(), 500);
  view.DestroyWindow();
  frame.DestroyWindow();
}

}  // namespace
}  // namespace view
}  // namespace main
