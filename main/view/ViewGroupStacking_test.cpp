// The windows a view group owns stay above it under Wine, for every kind of group: after
// the group is raised over them, after a bar changes its size, after a click into the
// group, and with a window opened from a bar (which must then lie above the bar). Asked
// of the window order and of WindowFromPoint; the band's pixels on the screen after a
// click (stacking_*.png in the test's folder). It has the desktop alone: it clicks and
// reads the screen.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "main/view/CMainViewGroup.h"
#include "main/view/CSplitViewGroup.h"
#include "main/view/OwnedWindowsAbove.h"
#include "main/view/ViewTestSupport.h"
#include "platform_windows/gdi/GdiplusSession.h"

namespace main {
namespace view {
namespace {

using testsupport::captureScreen;
using testsupport::FakeMainWnd;
using testsupport::MemoryUserInfo;
using testsupport::mouseInput;
using testsupport::pumpFor;
using testsupport::pumpUntil;
using testsupport::rgbAt;
using testsupport::savePicture;
using testsupport::sendMouse;
using testsupport::ViewThread;

// The shown windows the group owns, top first.
std::vector<HWND> ownedBy(HWND group) { return platform_windows::shownWindowsOwnedBy(group); }

// The place of a window in the order, counted from the top; -1 when not shown.
int placeOf(HWND window) {
  int place = 0;
  for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT), ++place) {
    if (w == window) return place;
  }
  return -1;
}

// Every window the group owns lies above it; a window owned by a bar above the bar.
bool ownedAbove(HWND group) {
  const std::vector<HWND> owned = ownedBy(group);
  if (owned.empty()) return false;
  const int groupPlace = placeOf(group);
  for (HWND window : owned) {
    const int place = placeOf(window);
    if (place < 0 || place > groupPlace) return false;
    const HWND owner = GetWindow(window, GW_OWNER);
    if (owner != group && placeOf(owner) < place) return false;
  }
  return true;
}

// The window a click at the point reaches is one the group owns.
bool ownedWindowAt(HWND group, POINT at) { return ownerDepth(GetAncestor(WindowFromPoint(at), GA_ROOT), group) != 0; }

enum class Kind { kAnnotation, kFullScreenNote, kWindowedNote, kSplit };

const char* nameOf(Kind kind) {
  switch (kind) {
    case Kind::kAnnotation: return "annotation";
    case Kind::kFullScreenNote: return "full-screen note";
    case Kind::kWindowedNote: return "windowed note";
    case Kind::kSplit: return "split";
  }
  return "?";
}

class ViewGroupStackingTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(thread.created) << "no window: is DISPLAY set?"; }
  void TearDown() override { close(); }

  void close() {
    if (!main.group) return;
    main.group->DestroyWindow();
    pumpUntil([&] { return main.group == nullptr; }, 20000);
  }

  // The group of that kind over the whole screen, once its bars are shown and settled.
  CViewGroup* open(Kind kind) {
    CViewGroup* group = nullptr;
    if (kind == Kind::kSplit) {
      group = new CSplitViewGroup();
    } else {
      group = new CMainViewGroup(&user.user);
    }
    const int32_t type = kind == Kind::kAnnotation       ? CViewGroup::kAnnotation
                         : kind == Kind::kFullScreenNote ? CViewGroup::kFullScreenNote
                         : kind == Kind::kWindowedNote   ? CViewGroup::kWindowedNote
                                                         : CViewGroup::kSplit;
    if (!group->create(type, 0, 0, width, height, 96, 96)) {
      delete group;
      return nullptr;
    }
    main.group = group;
    if (!pumpUntil([&] { return !ownedBy(group->GetSafeHwnd()).empty(); })) return nullptr;
    pumpFor(1500);  // the bands slide in, the menu bar's buttons come down
    return group;
  }

  // A point inside the group's page or view, away from every bar.
  POINT viewPoint(HWND group) const {
    RECT rect;
    GetWindowRect(group, &rect);
    return {(rect.left + rect.right) / 2 + (rect.right - rect.left) / 8, (rect.top + rect.bottom) / 2};
  }

  // A point on the band of the group's (first) bar along the bottom.
  POINT bandPoint(HWND group) const {
    RECT bar = {0, 0, 0, 0};
    for (HWND window : ownedBy(group)) {
      RECT rect;
      GetWindowRect(window, &rect);
      if (rect.bottom > bar.bottom) bar = rect;
    }
    return {bar.left + 8, bar.bottom - 8};
  }

  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  platform_windows::GdiplusSession gdiplus;
  ViewThread thread;
  FakeMainWnd main;
  MemoryUserInfo user;
};

// A window over the whole screen made by a thread of its own, as the advice window makes
// its confirm box's veil (owned by the group) or another program a topmost window (owned
// by none). Shown without taking the activation; gone with the object.
class CoverFromAnotherThread {
 public:
  CoverFromAnotherThread(HWND owner, RECT rect) {
    thread_ = std::thread([this, owner, rect] {
      WNDCLASSW windowClass = {};
      windowClass.lpfnWndProc = DefWindowProcW;
      windowClass.hInstance = GetModuleHandleW(nullptr);
      windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(DKGRAY_BRUSH));
      windowClass.lpszClassName = L"ViewGroupStackingCover";
      RegisterClassW(&windowClass);
      // Layered, as the advice window's are.
      HWND made = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_LAYERED,
                                  windowClass.lpszClassName, L"", WS_POPUP, rect.left, rect.top, rect.right - rect.left,
                                  rect.bottom - rect.top, owner, nullptr, windowClass.hInstance, nullptr);
      if (made) {
        SetLayeredWindowAttributes(made, 0, 255, LWA_ALPHA);
        ShowWindow(made, SW_SHOWNOACTIVATE);
      }
      threadId_ = GetCurrentThreadId();
      window_ = made;
      MSG msg;
      while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
      if (made) DestroyWindow(made);
    });
    pumpUntil([&] { return threadId_.load() != 0; }, 20000);
  }
  ~CoverFromAnotherThread() {
    if (threadId_) PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
    thread_.join();
  }
  HWND window() const { return window_; }

 private:
  std::thread thread_;
  std::atomic<DWORD> threadId_{0};
  std::atomic<HWND> window_{nullptr};
};

const Kind kKinds[] = {Kind::kAnnotation, Kind::kFullScreenNote, Kind::kWindowedNote, Kind::kSplit};

// The group raised over its bars (as Wine does after an activation), and a bar that
// changed its size (which Wine then puts below the group without telling it): each time
// the bars are above the group again within a second and a half.
TEST_F(ViewGroupStackingTest, BarsPutBelowTheirGroupComeBackAboveIt) {
  for (const Kind kind : kKinds) {
    SCOPED_TRACE(nameOf(kind));
    CViewGroup* group = open(kind);
    ASSERT_NE(group, nullptr);
    const HWND window = group->GetSafeHwnd();
    ASSERT_TRUE(pumpUntil([&] { return ownedAbove(window); }, 2000)) << "the bars start below the group";

    const bool topmost = (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    SetWindowPos(window, topmost ? HWND_TOPMOST : HWND_TOP, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
    pumpFor(1200);
    EXPECT_TRUE(ownedAbove(window)) << "the group raised over its bars";
    EXPECT_TRUE(ownedWindowAt(window, bandPoint(window))) << "the group raised over its bars";

    // A bar that grows upwards, as the colour picker makes it: Wine puts it below its
    // group a moment later and tells no one.
    const std::vector<HWND> bars = ownedBy(window);
    ASSERT_FALSE(bars.empty());
    RECT rect;
    GetWindowRect(bars.front(), &rect);
    SetWindowPos(bars.front(), nullptr, rect.left, rect.top - 30, rect.right - rect.left, rect.bottom - rect.top + 30,
                 SWP_NOACTIVATE | SWP_NOZORDER);
    pumpFor(1500);
    EXPECT_TRUE(ownedAbove(window)) << "a bar that grew";
    EXPECT_TRUE(ownedWindowAt(window, bandPoint(window))) << "a bar that grew";
    close();
  }
}

// A click into the view activates the group: its bars stay above it, in the window order,
// under the pointer and on the screen; also with a notice over the mode (a topmost window
// the advice window's thread owns by the group, away from the band), under which Wine
// would raise a bar of the windowed note in its order only, not on the screen.
TEST_F(ViewGroupStackingTest, AClickIntoTheGroupLeavesItsBarsAboveIt) {
  for (const Kind kind : kKinds) {
    for (const bool withNotice : {false, true}) {
      SCOPED_TRACE(std::string(nameOf(kind)) + (withNotice ? ", a notice shown" : ""));
      CViewGroup* group = open(kind);
      ASSERT_NE(group, nullptr);
      const HWND window = group->GetSafeHwnd();
      const POINT band = bandPoint(window);
      std::unique_ptr<CoverFromAnotherThread> notice;
      if (withNotice) {
        notice = std::make_unique<CoverFromAnotherThread>(window, RECT{width - 300, 60, width - 20, 100});
        ASSERT_NE(notice->window(), nullptr);
        pumpFor(300);
      }
      platform_windows::CVkBitmap before, after;
      const RECT screen = {0, 0, width, height};
      ASSERT_TRUE(captureScreen(screen, before));

      const POINT view = viewPoint(window);
      ASSERT_TRUE(sendMouse({mouseInput(view.x, view.y, 0), mouseInput(view.x, view.y, MOUSEEVENTF_LEFTDOWN),
                             mouseInput(view.x, view.y, MOUSEEVENTF_LEFTUP)}));
      pumpFor(1500);
      EXPECT_TRUE(ownedAbove(window));
      EXPECT_TRUE(ownedWindowAt(window, band));
      ASSERT_TRUE(captureScreen(screen, after));
      EXPECT_EQ(rgbAt(after, band.x, band.y), rgbAt(before, band.x, band.y)) << "the band left the screen";
      if (notice) {
        EXPECT_EQ(GetAncestor(WindowFromPoint({width - 160, 80}), GA_ROOT), notice->window()) << "the notice went under";
      }
      const std::string name = std::string("stacking_") + std::to_string(static_cast<int>(kind)) +
                               (withNotice ? "_notice" : "") + ".png";
      EXPECT_TRUE(savePicture(after, name.c_str()));
      notice.reset();
      close();
    }
  }
}

// The bands along the bottom on the screen, not only in the window order: right after the
// group opens, and after a stroke drawn in it with real input. Wine's order may have a bar
// first while the screen shows the group over it, until a click into the group. Over a blue
// desktop (the annotation shows it, the pages are white) most of a band's bottom row must
// be the band's own black.
TEST_F(ViewGroupStackingTest, TheBandsStayOnTheScreenAfterOpeningAndAStroke) {
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hbrBackground = CreateSolidBrush(RGB(40, 120, 200));
  windowClass.lpszClassName = L"ViewGroupStackingDesktop";
  RegisterClassW(&windowClass);
  const auto bandsShown = [&](HWND window, const std::string& picture) {
    platform_windows::CVkBitmap shot;
    ASSERT_TRUE(captureScreen(RECT{0, 0, width, height}, shot));
    EXPECT_TRUE(savePicture(shot, picture.c_str()));
    RECT client;
    GetClientRect(window, &client);
    POINT bottom = {0, client.bottom};
    ClientToScreen(window, &bottom);
    int bands = 0;
    for (HWND bar : ownedBy(window)) {
      RECT rect;
      GetWindowRect(bar, &rect);
      if (GetWindowThreadProcessId(bar, nullptr) != GetWindowThreadProcessId(window, nullptr) ||
          rect.bottom < bottom.y - 2) {
        continue;
      }
      ++bands;
      const int y = std::min<int>(rect.bottom, height) - 2;
      int samples = 0, dark = 0;
      for (int x = std::max<int>(rect.left, 0) + 2; x < std::min<int>(rect.right, width) - 2; x += 4) {
        const uint32_t pixel = rgbAt(shot, x, y);
        ++samples;
        dark += std::max({pixel >> 16, (pixel >> 8) & 0xFF, pixel & 0xFF}) < 0x30u ? 1 : 0;
      }
      EXPECT_GT(dark * 2, samples) << "the band at [" << rect.left << " " << rect.top << " " << rect.right << " "
                                   << rect.bottom << "] left the screen";
    }
    EXPECT_GT(bands, 0);
  };
  // A pen's menu opened on the band and closed by the stroke's press: the bar shrinks back,
  // and the screen then showed the group over it.
  const struct {
    Kind kind;
    bool penMenu;
  } cases[] = {{Kind::kAnnotation, false}, {Kind::kFullScreenNote, false}, {Kind::kWindowedNote, false},
               {Kind::kSplit, false},      {Kind::kAnnotation, true}};
  for (const auto& each : cases) {
    const Kind kind = each.kind;
    SCOPED_TRACE(std::string(nameOf(kind)) + (each.penMenu ? ", a pen's menu opened first" : ""));
    HWND desktop = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, windowClass.lpszClassName, L"", WS_POPUP | WS_VISIBLE,
                                   0, 0, width, height, nullptr, nullptr, windowClass.hInstance, nullptr);
    ASSERT_NE(desktop, nullptr);
    pumpFor(300);
    CViewGroup* group = open(kind);
    ASSERT_NE(group, nullptr);
    const HWND window = group->GetSafeHwnd();
    const std::string picture = std::string("stacking_band_") + std::to_string(&each - cases) + "_" +
                                std::to_string(static_cast<int>(kind));
    {
      SCOPED_TRACE("opened");
      bandsShown(window, picture + ".png");
    }
    if (each.penMenu) {
      // The band's height from its black over the blue desktop; a second click on a pen
      // (the third of four, centred with eight more buttons) opens its menu above the band.
      platform_windows::CVkBitmap shot;
      ASSERT_TRUE(captureScreen(RECT{0, 0, width, height}, shot));
      int band = 0;
      while (band < height / 4 && (rgbAt(shot, 2, height - 1 - band) & 0xFF) < 0x30) ++band;
      ASSERT_GT(band, 10);
      const POINT pen = {(width - 12 * band) / 2 + band / 2 + 2 * band, height - band / 2};
      for (int click = 0; click < 2; ++click) {  // the first chooses the pen
        ASSERT_TRUE(sendMouse({mouseInput(pen.x, pen.y, 0), mouseInput(pen.x, pen.y, MOUSEEVENTF_LEFTDOWN),
                               mouseInput(pen.x, pen.y, MOUSEEVENTF_LEFTUP)}));
        pumpFor(1000);
      }
      ASSERT_TRUE(captureScreen(RECT{0, 0, width, height}, shot));
      EXPECT_TRUE(savePicture(shot, (picture + "_pen.png").c_str()));
    }
    const POINT view = viewPoint(window);
    ASSERT_TRUE(testsupport::mouseStroke(view.x - 200, view.y - 40, view.x, view.y));
    pumpFor(1500);
    {
      SCOPED_TRACE("after a stroke");
      EXPECT_TRUE(ownedAbove(window));
      bandsShown(window, picture + "_stroke.png");
    }
    close();
    DestroyWindow(desktop);
  }
  DeleteObject(windowClass.hbrBackground);
}

// A window opened from a bar (as Note Properties is: owned by the bar, framed, active)
// lies above the bar, which lies above the group, also after the group is raised again.
TEST_F(ViewGroupStackingTest, AWindowOpenedFromABarLiesAboveTheBar) {
  for (const Kind kind : kKinds) {
    SCOPED_TRACE(nameOf(kind));
    CViewGroup* group = open(kind);
    ASSERT_NE(group, nullptr);
    const HWND window = group->GetSafeHwnd();
    const std::vector<HWND> bars = ownedBy(window);
    ASSERT_FALSE(bars.empty());
    const HWND bar = bars.back();
    const int left = width / 2 - 150, top = height / 2 - 150;
    // A class of its own: a static control would let WindowFromPoint pass through it.
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    windowClass.lpszClassName = L"ViewGroupStackingPopup";
    RegisterClassW(&windowClass);
    HWND popup = CreateWindowExW(0, windowClass.lpszClassName, L"from the bar", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, left,
                                 top, 300, 300, bar, nullptr, windowClass.hInstance, nullptr);
    ASSERT_NE(popup, nullptr);
    pumpFor(1200);
    EXPECT_TRUE(ownedAbove(window)) << "the window opened";
    EXPECT_EQ(GetAncestor(WindowFromPoint({left + 150, top + 150}), GA_ROOT), popup) << "the window opened";

    const bool topmost = (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    SetWindowPos(window, topmost ? HWND_TOPMOST : HWND_TOP, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
    pumpFor(1200);
    EXPECT_TRUE(ownedAbove(window)) << "the group raised";
    EXPECT_EQ(GetAncestor(WindowFromPoint({left + 150, top + 150}), GA_ROOT), popup) << "the group raised";
    DestroyWindow(popup);
    close();
  }
}

// What others put over the mode stays over its bars: the group's watch puts back only a
// window it finds out of place, so a confirm box's veil (owned by the group from the
// advice window's thread) or another program's topmost window shown over a settled bar
// keeps it covered. The veil stays over the bars also when the group is raised over all
// of them and they are put back.
TEST_F(ViewGroupStackingTest, WhatOthersPutOverTheBarsStaysOverThem) {
  const struct {
    const char* name;
    bool ownedByGroup;
  } covers[] = {{"the confirm box's veil", true}, {"another program's topmost window", false}};
  for (const Kind kind : kKinds) {
    for (const auto& cover : covers) {
      SCOPED_TRACE(std::string(nameOf(kind)) + ", " + cover.name);
      CViewGroup* group = open(kind);
      ASSERT_NE(group, nullptr);
      const HWND window = group->GetSafeHwnd();
      ASSERT_TRUE(pumpUntil([&] { return ownedAbove(window); }, 2000)) << "the bars start below the group";
      pumpFor(1200);  // the group's raises after its activation are over
      const POINT band = bandPoint(window);
      {
        CoverFromAnotherThread over(cover.ownedByGroup ? window : nullptr, {0, 0, width, height});
        ASSERT_NE(over.window(), nullptr);
        pumpFor(1500);
        EXPECT_EQ(GetAncestor(WindowFromPoint(band), GA_ROOT), over.window()) << "the watch lifted a bar over it";
        if (cover.ownedByGroup) {
          const bool topmost = (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
          SetWindowPos(window, topmost ? HWND_TOPMOST : HWND_TOP, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
          pumpFor(1500);
          EXPECT_EQ(GetAncestor(WindowFromPoint(band), GA_ROOT), over.window()) << "the group raised";
          EXPECT_TRUE(ownedAbove(window)) << "the group raised";
        }
      }
      close();
    }
  }
}

}  // namespace
}  // namespace view
}  // namespace main

namespace main {
namespace view {
namespace {

// The windowed note maximised from out of front by a double click on its caption while
// topmost windows are up elsewhere on the screen: notices (owned by the group from
// another thread), and another program's window away from the band, as the tray's
// tooltip is after the pointer passed its icon. Wine shows the frame over everything, and
// raises a window on the screen only when it becomes the first of the order, so a bar put
// back at the top of the windows that are not topmost stayed under the frame on the
// screen while the order had it above. The band and the notices show, also after a
// stroke in the page. The bar is made topmost, and Wine leaves it so after some moves: a
// topmost bar stayed under the frame on the screen too.
TEST_F(ViewGroupStackingTest, AWindowedNoteMaximisedUnderNoticesShowsItsBandAndTheNotices) {
  const struct {
    const char* name;
    int notices;
    bool tooltip;
    bool topmostBar;
  } cases[] = {
      {"notices", 4, false, false},
      {"notices and another program's tooltip", 4, true, false},
      {"another program's tooltip", 0, true, false},
      {"notices and another program's tooltip over a topmost bar", 4, true, true},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    CViewGroup* group = open(Kind::kWindowedNote);
    ASSERT_NE(group, nullptr);
    const HWND window = group->GetSafeHwnd();
    std::unique_ptr<CoverFromAnotherThread> tooltip;
    if (each.tooltip) {
      tooltip = std::make_unique<CoverFromAnotherThread>(nullptr, RECT{14, 53, 117, 85});
      ASSERT_NE(tooltip->window(), nullptr);
    }
    std::vector<std::unique_ptr<CoverFromAnotherThread>> notices;
    for (int i = 0; i < each.notices; ++i) {
      notices.push_back(
          std::make_unique<CoverFromAnotherThread>(window, RECT{width - 300, 60 + 50 * i, width - 20, 100 + 50 * i}));
      ASSERT_NE(notices.back()->window(), nullptr);
    }
    if (each.topmostBar) {
      for (HWND bar : ownedBy(window)) {
        if (GetWindowThreadProcessId(bar, nullptr) == GetWindowThreadProcessId(window, nullptr)) {
          SetWindowPos(bar, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOOWNERZORDER);
        }
      }
    }
    CWnd other;
    ASSERT_TRUE(other.CreateEx(0, AfxRegisterWndClass(0, nullptr, nullptr), L"", WS_POPUP | WS_VISIBLE,
                               CRect(0, 0, 40, 40), nullptr, 0));
    SetForegroundWindow(other.GetSafeHwnd());
    pumpFor(500);
    RECT frame;
    GetWindowRect(window, &frame);
    const int x = frame.left + (frame.right - frame.left) / 3;
    const int y = frame.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2;
    // The first click may only activate the frame.
    for (int attempt = 0; attempt < 2 && !IsZoomed(window); ++attempt) {
      ASSERT_TRUE(sendMouse({mouseInput(x, y, 0), mouseInput(x, y, MOUSEEVENTF_LEFTDOWN),
                             mouseInput(x, y, MOUSEEVENTF_LEFTUP), mouseInput(x, y, MOUSEEVENTF_LEFTDOWN),
                             mouseInput(x, y, MOUSEEVENTF_LEFTUP)}));
      pumpUntil([&] { return IsZoomed(window) != FALSE; }, 2000);
    }
    ASSERT_TRUE(IsZoomed(window));
    other.DestroyWindow();
    pumpFor(1500);

    const auto bandAndNoticesShown = [&](const std::string& picture) {
      const POINT band = bandPoint(window);
      EXPECT_TRUE(ownedAbove(window));
      EXPECT_TRUE(ownedWindowAt(window, band));
      platform_windows::CVkBitmap shot;
      ASSERT_TRUE(captureScreen(RECT{0, 0, width, height}, shot));
      EXPECT_TRUE(savePicture(shot, picture.c_str()));
      // The band's black, the notices' grey.
      const uint32_t bandPixel = rgbAt(shot, band.x, band.y);
      EXPECT_LT(std::max({bandPixel >> 16, (bandPixel >> 8) & 0xFF, bandPixel & 0xFF}), 0x30u)
          << "the band left the screen: " << std::hex << bandPixel;
      if (each.notices > 0) EXPECT_EQ(rgbAt(shot, width - 160, 80), 0x404040u) << "a notice left the screen";
    };
    const std::string picture = std::string("stacking_under_notices_") + std::to_string(&each - cases);
    {
      SCOPED_TRACE("maximised");
      bandAndNoticesShown(picture + ".png");
    }
    ASSERT_TRUE(testsupport::mouseStroke(width / 4, height / 2, width / 2, height / 2 + 30));
    pumpFor(1500);
    {
      SCOPED_TRACE("after a stroke");
      bandAndNoticesShown(picture + "_stroke.png");
    }
    notices.clear();
    tooltip.reset();
    close();
  }
}

}  // namespace
}  // namespace view
}  // namespace main
