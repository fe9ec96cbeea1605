// The remote settings window under Wine: opened as a bar opens it (made, then handed to the
// bar's slot), with the settings' real Remote page from its template, the real registry of
// the test's prefix, a recording host and the page's addresses answered by the test. Its
// sizes are read from a log of the window's moves; its code is read back from the screen
// and compared with python3-qrcodegen's encoding of the same text. Pictures are saved in
// the working folder as remote_settings_*.png for a person to look at.
#include "remote/settings/CRemoteSettings.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "main/dialogs/settings/SettingsPageTestSupport.h"
#include "main/setting/ServerCode.h"
#include "main/setting/testdata/server_code_testdata.h"
#include "platform/gui/WindowOnBarSlot.h"

namespace remote {
namespace settings {
namespace {

using main::setting::testsupport::pumpAll;
using platform_windows::CVkBitmap;
using platform_windows::testsupport::pixelAt;

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kRed = 0xFF0000;

// Every size a window of this thread is made with or given, in order.
struct SizeLog {
  struct Entry {
    HWND window;
    SIZE size;
  };
  static std::vector<Entry>& entries() {
    static std::vector<Entry> all;
    return all;
  }
  static LRESULT CALLBACK hook(int code, WPARAM wParam, LPARAM lParam) {
    const auto* message = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (code == HC_ACTION && message->message == WM_CREATE) {
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(message->lParam);
      entries().push_back({message->hwnd, {create->cx, create->cy}});
    } else if (code == HC_ACTION && message->message == WM_WINDOWPOSCHANGED) {
      const auto* pos = reinterpret_cast<const WINDOWPOS*>(message->lParam);
      if (!(pos->flags & SWP_NOSIZE)) entries().push_back({message->hwnd, {pos->cx, pos->cy}});
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }
  SizeLog() {
    entries().clear();
    hook_ = SetWindowsHookExW(WH_CALLWNDPROCRET, hook, nullptr, GetCurrentThreadId());
  }
  ~SizeLog() {
    if (hook_) UnhookWindowsHookEx(hook_);
  }
  // The window's sizes, a size repeated in a row kept once.
  static std::vector<std::string> of(HWND window) {
    std::vector<std::string> sizes;
    for (const Entry& e : entries()) {
      if (e.window != window) continue;
      const std::string size = std::to_string(e.size.cx) + "x" + std::to_string(e.size.cy);
      if (sizes.empty() || sizes.back() != size) sizes.push_back(size);
    }
    return sizes;
  }
  HHOOK hook_ = nullptr;
};

RECT windowRect(HWND window) {
  RECT r = {};
  ::GetWindowRect(window, &r);
  return r;
}

HFONT controlFont(HWND control) { return reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0)); }

LONG fontHeight(HFONT font) {
  LOGFONTW logical = {};
  if (!font || !GetObjectW(font, sizeof logical, &logical)) return 0;
  return logical.lfHeight;
}

class RemoteSettingsTest : public ::testing::Test {
 protected:
  RemoteSettingsTest() {
    main::setHost(&host);
    platform_windows::setLanguageModule(GetModuleHandleW(nullptr));
    platform_windows::LoadLanguage(L"EN_US");
    main::setting::testsupport::deleteValue(L"Remote", L"SvrStart");
  }
  ~RemoteSettingsTest() override {
    if (quillora::gui::WindowOnBar* window = slot.get()) window->close();
    pumpAll();
    platform_windows::LoadLanguage(L"EN_US");
    main::setting::testsupport::deleteValue(L"Remote", L"SvrStart");
    main::setHost(nullptr);
  }

  // Opened as the board opens it: made, then handed to the bar's slot. With dpi the
  // monitors' DPI is the test's from before the window is made.
  CRemoteSettings* open(UINT dpi = 0) {
    auto* window = new CRemoteSettings(&slot, &AfxGetProfile(), [this] { return addresses; });
    if (dpi) {
      env.dpi = dpi;
      window->setEnvironment(&env);
    }
    if (!window->create(nullptr)) {
      delete window;
      ADD_FAILURE() << "no window: is DISPLAY set?";
      return nullptr;
    }
    slot.set(window);
    pumpAll();
    return window;
  }

  // The screen's pixels of the window after a full repaint; saved as name when given.
  static void capture(CWnd& window, CVkBitmap& shot, const wchar_t* name = nullptr) {
    ::RedrawWindow(window.GetSafeHwnd(), nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
    pumpAll();
    Sleep(100);
    pumpAll();
    ASSERT_TRUE(platform_windows::testsupport::captureScreen(windowRect(window.GetSafeHwnd()), shot));
    if (name) {
      EXPECT_TRUE(platform_windows::testsupport::savePng(shot, name));
    }
  }

  // The window's height is the tab strip and the page: the tab control ends where the
  // page does, and the page lies whole inside the window.
  static void expectFitted(CRemoteSettings& window) {
    const RECT tabs = windowRect(window.tabs().GetSafeHwnd());
    RECT display = {0, 0, tabs.right - tabs.left, tabs.bottom - tabs.top};
    window.tabs().AdjustRect(FALSE, &display);
    EXPECT_EQ(tabs.bottom, tabs.top + display.top + window.page().height());
    const RECT page = windowRect(window.page().GetSafeHwnd());
    EXPECT_EQ(page.bottom - page.top, window.page().height());
    EXPECT_LE(page.bottom, windowRect(window.GetSafeHwnd()).bottom);
    EXPECT_GT(window.page().height(), 100);
  }

  // The code as the screen shows it, module for module as python3-qrcodegen encodes
  // the same text; a mirrored code would put a finder at the bottom right.
  static void expectCodeOnScreen(CRemoteSettings& window, const CVkBitmap& shot) {
    RECT view = windowRect(window.page().codeView().GetSafeHwnd());
    const RECT frame = windowRect(window.GetSafeHwnd());
    OffsetRect(&view, -frame.left, -frame.top);
    const main::setting::CodeGrid grid = main::setting::codeGrid(view.right - view.left, 21);
    ASSERT_GT(grid.cell, 2);
    int wrong = 0;
    for (int r = 0; r < 21; ++r) {
      for (int c = 0; c < 21; ++c) {
        const int x = view.left + grid.offset + c * grid.cell + grid.cell / 2;
        const int y = view.top + grid.offset + r * grid.cell + grid.cell / 2;
        const uint32_t want = main::setting::testdata::kServerCodeRows[r][c] == '#' ? kBlack : kWhite;
        wrong += pixelAt(shot, x, y) != want;
      }
    }
    EXPECT_EQ(wrong, 0) << "modules unlike python3-qrcodegen's";
  }

  CWinApp app{L"Remote settings test"};
  main::setting::testsupport::PageHost host;
  platform_windows::GdiplusSession gdiplus;
  platform_windows::testsupport::TestEnvironment env;  // outlives the windows it is given to
  quillora::gui::WindowOnBarSlot slot;
  std::vector<std::string> addresses = {"10.0.0.7", main::setting::testdata::kServerCodeText};
};

TEST_F(RemoteSettingsTest, OpensCentredWithOneTabFittedToThePageAndTheAddresssCode) {
  SizeLog log;
  CRemoteSettings* window = open();
  ASSERT_NE(window, nullptr);
  const HWND hwnd = window->GetSafeHwnd();
  EXPECT_EQ(slot.get(), window);
  wchar_t title[64] = L"";
  ::GetWindowTextW(hwnd, title, 64);
  EXPECT_STREQ(title, L"QuilloraRemote");
  EXPECT_EQ(GetForegroundWindow(), hwnd);
  EXPECT_FALSE(window->GetExStyle() & WS_EX_LAYOUTRTL);

  // Made 370 x 400, then short, then as high as the tab strip and the page.
  const RECT r = windowRect(hwnd);
  const std::vector<std::string> sizes = SizeLog::of(hwnd);
  ASSERT_GE(sizes.size(), 3u);
  EXPECT_EQ(sizes.front(), "370x400");
  EXPECT_EQ(sizes[sizes.size() - 2], "370x100");
  EXPECT_EQ(sizes.back(), std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top));
  EXPECT_EQ(r.right - r.left, CRemoteSettings::kWidth);
  expectFitted(*window);
  // Centred on the work area as the 400-pixel window was; the fit keeps the top.
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(nullptr, MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT& work = monitor.rcWork;
  EXPECT_NEAR(r.left + r.right, work.left + work.right, 1);
  EXPECT_NEAR(r.top, work.top + (work.bottom - work.top - CRemoteSettings::kHeight) / 2, 1);

  ASSERT_EQ(window->tabs().GetItemCount(), 1);
  wchar_t tab[32] = L"";
  TCITEMW item = {};
  item.mask = TCIF_TEXT;
  item.pszText = tab;
  item.cchTextMax = 32;
  window->tabs().SendMessage(TCM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
  EXPECT_STREQ(tab, L" Properties ");
  EXPECT_EQ(fontHeight(window->tabs().GetFont()), 14);
  EXPECT_EQ(fontHeight(controlFont(window->page().GetDlgItem(IDC_RM_START))), 14);

  // The last address, as the settings' page shows it.
  EXPECT_EQ(window->page().address(), main::setting::testdata::kServerCodeText);
  const std::vector<char>& modules = window->page().codeView().modules();
  ASSERT_EQ(window->page().codeView().size(), main::setting::testdata::kServerCodeSide);
  int wrong = 0;
  for (int r = 0; r < 21; ++r) {
    for (int c = 0; c < 21; ++c) {
      wrong += (modules[static_cast<size_t>(r * 21 + c)] != 0) != (main::setting::testdata::kServerCodeRows[r][c] == '#');
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_TRUE(::IsWindowEnabled(window->page().GetDlgItem(IDC_RM_START)));
  EXPECT_FALSE(::IsWindowVisible(window->page().GetDlgItem(IDC_RM_CAST))) << "the board's cast server is not the phone's";
  CVkBitmap shot;
  capture(*window, shot, L"remote_settings_96dpi.png");
  expectCodeOnScreen(*window, shot);

  // Its close leaves the bar's slot empty; the object goes with its window.
  window->SendMessage(WM_CLOSE);
  pumpAll();
  EXPECT_FALSE(::IsWindow(hwnd));
  EXPECT_EQ(slot.get(), nullptr);
}

TEST_F(RemoteSettingsTest, At144DpiItIsMadeOneAndAHalfTimesAsLargeThenFitted) {
  SizeLog log;
  CRemoteSettings* window = open(144);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->dpiY(), 144u);
  const std::vector<std::string> sizes = SizeLog::of(window->GetSafeHwnd());
  ASSERT_GE(sizes.size(), 3u);
  EXPECT_NE(std::find(sizes.begin(), sizes.end(), "555x600"), sizes.end());
  EXPECT_EQ(sizes[sizes.size() - 2], "555x150");
  const RECT r = windowRect(window->GetSafeHwnd());
  EXPECT_EQ(r.right - r.left, 555);
  expectFitted(*window);
  EXPECT_EQ(fontHeight(window->tabs().GetFont()), 21);
  CVkBitmap shot;
  capture(*window, shot, L"remote_settings_144dpi.png");
  expectCodeOnScreen(*window, shot);
}

TEST_F(RemoteSettingsTest, ADpiChangeRescalesTheFontAndRefitsTheHeight) {
  CRemoteSettings* window = open();
  ASSERT_NE(window, nullptr);
  const int32_t before = window->page().height();
  window->setEnvironment(&env);
  env.dpi = 144;
  window->checkMonitorDpi();
  pumpAll();
  EXPECT_EQ(window->dpiY(), 144u);
  EXPECT_EQ(fontHeight(window->tabs().GetFont()), 21);
  EXPECT_EQ(fontHeight(controlFont(window->page().GetDlgItem(IDC_RM_START))), 21);
  EXPECT_GT(window->page().height(), before) << "the page's rows grew with the font";
  expectFitted(*window);
  // And back.
  env.dpi = 96;
  window->checkMonitorDpi();
  pumpAll();
  EXPECT_EQ(fontHeight(window->tabs().GetFont()), 14);
  EXPECT_EQ(window->page().height(), before);
  expectFitted(*window);
}

TEST_F(RemoteSettingsTest, ARightToLeftPackMirrorsTheWindowAndTheTabsButNeverTheCode) {
  platform_windows::LoadLanguage(L"AR_AE");
  CRemoteSettings* window = open();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->rightToLeft());
  EXPECT_TRUE(window->GetExStyle() & WS_EX_LAYOUTRTL);
  EXPECT_TRUE(window->tabs().GetExStyle() & WS_EX_LAYOUTRTL);
  EXPECT_TRUE(window->page().GetExStyle() & WS_EX_LAYOUTRTL);
  expectFitted(*window);
  CVkBitmap shot;
  capture(*window, shot, L"remote_settings_rtl.png");
  expectCodeOnScreen(*window, shot);
}

TEST_F(RemoteSettingsTest, WithoutAnAddressARedCrossAndNoSwitch) {
  addresses.clear();
  CRemoteSettings* window = open();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->page().codeView().size(), 0);
  EXPECT_FALSE(::IsWindowEnabled(window->page().GetDlgItem(IDC_RM_START)));
  expectFitted(*window);
  CVkBitmap shot;
  capture(*window, shot, L"remote_settings_no_address.png");
  RECT view = windowRect(window->page().codeView().GetSafeHwnd());
  const RECT frame = windowRect(window->GetSafeHwnd());
  OffsetRect(&view, -frame.left, -frame.top);
  const int width = view.right - view.left;
  const main::setting::CodeGrid grid = main::setting::crossGrid(width);
  ASSERT_GT(grid.cell, 1);
  // The middle cell and the corner cells of both diagonals red; a cell beside them white.
  const auto at = [&](int row, int column) {
    return pixelAt(shot, view.left + grid.offset + column * grid.cell + grid.cell / 2,
                   view.top + grid.offset + row * grid.cell + grid.cell / 2);
  };
  for (const POINT& cell : {POINT{10, 10}, POINT{0, 0}, POINT{20, 0}, POINT{0, 20}, POINT{20, 20}}) {
    EXPECT_EQ(at(cell.y, cell.x), kRed) << cell.x << "," << cell.y;
  }
  for (const POINT& cell : {POINT{10, 0}, POINT{0, 10}, POINT{11, 10}, POINT{15, 3}}) {
    EXPECT_EQ(at(cell.y, cell.x), kWhite) << cell.x << "," << cell.y;
  }
}

TEST_F(RemoteSettingsTest, TheSwitchWritesTheProfileOnlyWhenTheHostSwitched) {
  struct Case {
    const char* name;
    int32_t hostAnswer;
    int64_t storedAfter;  // -1: no value
    bool tickedAfter;
  };
  const Case cases[] = {
      {"accepted", 1, 1, true},
      {"refused", 0, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    main::setting::testsupport::deleteValue(L"Remote", L"SvrStart");
    CRemoteSettings* window = open();
    ASSERT_NE(window, nullptr);
    HWND box = window->page().GetDlgItem(IDC_RM_START);
    EXPECT_NE(::SendMessageW(box, BM_GETCHECK, 0, 0), BST_CHECKED);
    host.answerRemote(::host::kRemoteRun, c.hostAnswer);
    host.clearCalls();
    ::SendMessageW(box, BM_CLICK, 0, 0);
    pumpAll();
    EXPECT_EQ(host.calls(), std::vector<std::string>{"remote 1 1"});
    EXPECT_EQ(main::setting::testsupport::readNumber(L"Remote", L"SvrStart"), c.storedAfter);
    EXPECT_EQ(::SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED, c.tickedAfter);
    window->close();
    pumpAll();
    EXPECT_EQ(slot.get(), nullptr);
  }
}

}  // namespace
}  // namespace settings
}  // namespace remote
