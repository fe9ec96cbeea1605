// The quick-launcher bars as the board makes them: the real main window on the system's
// monitor, the real hook thread with its low-level mouse hook, and presses made with
// SendInput. Commands go to a window of the test, keys to a seam in place of SendInput.
#include "main/quicklauncher/CQuickLauncher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "classlib/MemoryProfileStore.h"
#include "main/hooks/BoardHooks.h"
#include "main/hooks/HookThread.h"
#include "main/host/HostCalls.h"
#include "main/mainwnd/CMainWnd.h"
#include "main/quicklauncher/BarComposer.h"
#include "main/quicklauncher/LauncherTestSupport.h"
#include "main/view/CViewGroup.h"
#include "main/view/ViewTestSupport.h"
#include "os/AwaitTestSupport.h"
#include "platform/document/PictureTestSupport.h"
#include "platform_windows/gdi/GdiplusSession.h"
#include "platform_windows/host/HostCodes.h"
#include "platform_windows/host/TestHost.h"
#include "platform_windows/text/LanguageText.h"

namespace main {
namespace {

using quicklauncher::Rect;

// A bare popup window in place of a view group, so that the main window has something to open,
// find and close.
class StubGroup : public view::CViewGroup {
 public:
  BOOL create(int32_t, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t, int32_t) override {
    // The edges come in as left, top, right and bottom, while CreateEx wants width and height.
    return CreateEx(WS_EX_TOOLWINDOW, nullptr, L"stub group", WS_POPUP, left, top, right - left, bottom - top, nullptr,
                    nullptr);
  }
  BOOL closeGroup() override {
    // Sent, not posted, so the close has been handled before this returns.
    SendMessage(WM_CLOSE);
    return FALSE;
  }
};

// What the bars sent out, in order. These are globals because the window procedure and the seam's
// lambda capture nothing; the fixture clears them for each test.
std::vector<UINT> commands;
// Virtual key, and true for its release.
std::vector<std::pair<WORD, bool>> keys;
// The window that gets the hook's events: set only by start(true), and null again before that
// window is destroyed.
CMainWnd* hooked = nullptr;

// Notes the command number from the low word. Posted commands arrive only while the test pumps
// messages, hence the waits before each check.
LRESULT CALLBACK commandProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) {
    commands.push_back(LOWORD(wParam));
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

int32_t hookCallback(int32_t event, int32_t x, int32_t y) { return hooked ? hooked->onMouseHook(event, x, y) : 0; }

bool pumpUntil(const std::function<bool()>& done) {
  return view::testsupport::pumpUntil(done, static_cast<DWORD>(quillora::testsupport::kPatience.count()));
}

using view::testsupport::pumpFor;

// Carries no movement, so the button acts wherever the pointer is; the pointer has to be set
// first.
void mouse(DWORD flags) {
  INPUT input = {};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flags;
  SendInput(1, &input, sizeof(INPUT));
}

// Each test gets its own host, profile store and command window, and start then makes the main
// window on top of them. Hook and pointer belong to the whole desktop, so the destructor has to
// give both back.
class QuickLauncherTest : public ::testing::Test {
 protected:
  // store is declared before profile and so already exists when profile takes its address.
  QuickLauncherTest() : profile(&store) {
    setHost(&host);
    platform_windows::setLanguageModule(GetModuleHandleW(nullptr));
    platform_windows::LoadLanguage(L"EN_US");
    setUpHooks(GetModuleHandleW(nullptr));
    // The process number keeps test programs running at the same time out of each other's folder.
    folder = std::filesystem::temp_directory_path() / ("launcher_" + std::to_string(GetCurrentProcessId()));
    WNDCLASSW commandClass = {};
    commandClass.lpfnWndProc = commandProc;
    commandClass.hInstance = GetModuleHandleW(nullptr);
    commandClass.lpszClassName = L"test commands";
    // Fails from the second test on, because the class is still registered; the window below is
    // then made from that registration.
    RegisterClassW(&commandClass);
    commandWindow = CreateWindowExW(0, L"test commands", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                    GetModuleHandleW(nullptr), nullptr);
    commands.clear();
    keys.clear();
    GetCursorPos(&cursor);
  }
  ~QuickLauncherTest() override {
    // The hook goes first, so no event can reach the main window while it is being taken down.
    if (hookThread) hookThread->stop();
    SetCursorPos(cursor.x, cursor.y);  // the next test program finds the pointer where it was
    hooked = nullptr;
    window.reset();
    MSG msg;
    // Takes a quit message left in the queue, which would otherwise end the next test's message
    // loop.
    PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    DestroyWindow(commandWindow);
    tearDownHooks();
    // Comes after the window is gone, since the host is a member of this fixture and the window
    // may still call it while closing.
    setHost(nullptr);
    std::error_code ignored;
    // This overload reports errors through its argument and does not throw, as a destructor must
    // not.
    std::filesystem::remove_all(folder, ignored);
  }

  CMainWnd& start(bool hook) {
    CMainWnd::Parts parts;
    parts.profile = &profile;
    parts.workspace = CString((folder / "Quillora3").wstring().c_str());
    parts.makeGroup = [](int32_t) -> view::CViewGroup* { return new StubGroup; };
    parts.adviceWindow = [] { return static_cast<HWND>(nullptr); };
    parts.resources = GetModuleHandleW(nullptr);
    window.reset(new CMainWnd(parts));
    // The seams are filled in before createBoard, so bars made from then on find them.
    window->launcherSeams.commandTarget = commandWindow;
    window->launcherSeams.sendInput = [](UINT count, INPUT* inputs) {
      for (UINT i = 0; i < count; ++i) keys.push_back({inputs[i].ki.wVk, (inputs[i].ki.dwFlags & KEYEVENTF_KEYUP) != 0});
      // Answers as SendInput does when it has taken every event.
      return count;
    };
    // EXPECT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(window->createBoard()) << "no window: is DISPLAY set?";
    pumpFor(100);
    if (hook) {
      // Set before the thread starts, so the first event already finds the window.
      hooked = window.get();
      hookThread = std::make_unique<HookThread>(hookCallback, [] { return static_cast<uint32_t>(GetTickCount()); });
      EXPECT_TRUE(hookThread->start());
    }
    return *window;
  }

  // The centre of a band of the left bar, counted from the bottom piece (0) upward.
  POINT bandCentre(int32_t band) {
    // Read at each call, as a drag moves the bar. With the bar's bottom at 600, a bottom piece of
    // 60 and middles of 40, band 0 is at 570, band 1 at 520 and band 2 at 480. The topmost band is
    // reckoned as a middle too.
    const quicklauncher::LauncherBar::Layout layout = window->leftLauncher().bar().layout();
    const int32_t bottom = layout.bar.bottom;
    const int32_t y = band == 0 ? bottom - layout.scaled.bottom / 2
                                : bottom - layout.scaled.bottom - (band - 1) * layout.scaled.middle - layout.scaled.middle / 2;
    return {(layout.bar.left + layout.bar.right) / 2, y};
  }

  // A press through the hook at p: down, held ms (the UI thread running), moved by dy, up.
  void press(POINT p, DWORD ms, DWORD down = MOUSEEVENTF_LEFTDOWN, DWORD up = MOUSEEVENTF_LEFTUP, int dy = 0) {
    SetCursorPos(p.x, p.y);
    // Lets the window handle the move before the button goes down.
    pumpFor(50);
    mouse(down);
    // Pumping rather than sleeping keeps the bar's timer running, which a long press depends on.
    pumpFor(ms / 2);
    for (int step = 1; dy && step <= 10; ++step) {
      // Each step is reckoned from the start point, so rounding does not add up: with dy -120 the
      // pointer goes to -12, -24 and so on to -120. The ten steps add 300 ms to the hold.
      SetCursorPos(p.x, p.y + dy * step / 10);
      pumpFor(30);
    }
    pumpFor(ms / 2);
    mouse(up);
    pumpFor(150);
  }

  // Members are destroyed in reverse order, so window and hookThread stand last, after everything
  // they use.
  MemoryProfileStore store;
  CProfile profile;
  host::TestHost host;
  platform_windows::GdiplusSession gdiplus;
  std::filesystem::path folder;
  HWND commandWindow = nullptr;
  POINT cursor = {};
  std::unique_ptr<CMainWnd> window;
  std::unique_ptr<HookThread> hookThread;
};

// Covers the life of both windows: made and shown with the board, hidden by a view group, shown
// again after it, then destroyed and made anew by the toggle.
TEST_F(QuickLauncherTest, TwoLayeredBarsAtTheEdgesOfTheIdleMonitor) {
  CMainWnd& main = start(false);
  const int32_t width = GetSystemMetrics(SM_CXSCREEN);
  for (CQuickLauncher* launcher : {&main.leftLauncher(), &main.rightLauncher()}) {
    const HWND hwnd = launcher->GetSafeHwnd();
    ASSERT_TRUE(hwnd);
    wchar_t name[64] = L"";
    GetClassNameW(hwnd, name, 64);
    EXPECT_STREQ(name, CQuickLauncher::kClassName);
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE));
    // Masked, because the system may add style bits of its own.
    EXPECT_EQ(exStyle & CQuickLauncher::kExStyle, CQuickLauncher::kExStyle);
    EXPECT_TRUE(IsWindowVisible(hwnd));
  }
  RECT left, right;
  GetWindowRect(main.leftLauncher().GetSafeHwnd(), &left);
  GetWindowRect(main.rightLauncher().GetSafeHwnd(), &right);
  EXPECT_EQ(left.left, 0);
  EXPECT_EQ(right.right, width);
  EXPECT_EQ(left.top, right.top);
  // The composed bar from the library's resources (through GDI+) is the picture of the
  // portable composer's pinned fixture at scale 1.
  const quillora::bitmap::wBitmap32* composed = main.leftLauncher().composed();
  // Stops here on null, since the image is dereferenced below.
  ASSERT_TRUE(composed);
  EXPECT_TRUE(quillora::document::testsupport::writePngFile(
      *composed, quillora::document::testsupport::inWorkingFolder("launcher_left.png")));
  // The pinned sum holds only for scale 1; at another DPI the pieces have other sizes.
  if (main.leftLauncher().bar().layout().scaled.s == 1.0f) {
    EXPECT_EQ(quicklauncher::testsupport::barChecksum(*composed), quicklauncher::testsupport::kPlainBarChecksum);
  }

  // A view group hides both; its end shows them again.
  main.SendMessage(WM_COMMAND, 32775);
  // The command was sent, so it has been carried out by now and needs no pumping.
  EXPECT_FALSE(IsWindowVisible(main.leftLauncher().GetSafeHwnd()));
  EXPECT_FALSE(IsWindowVisible(main.rightLauncher().GetSafeHwnd()));
  for (int32_t i = 0; i < main.screens().count(); ++i) {
    // Screens without a group are passed over.
    if (main.screens().at(i).group) ::SendMessageW(reinterpret_cast<HWND>(main.screens().at(i).group->window()), WM_CLOSE, 0, 0);
  }
  // The bars may come back through a later message, so this one is waited for.
  EXPECT_TRUE(pumpUntil([&] { return IsWindowVisible(main.leftLauncher().GetSafeHwnd()) != FALSE; }));
  EXPECT_TRUE(IsWindowVisible(main.rightLauncher().GetSafeHwnd()));

  // The tray's toggle destroys and makes them.
  main.SendMessage(WM_COMMAND, 32780);
  // Only the window is gone: the launcher object stays, and the next toggle gives it a new window.
  EXPECT_FALSE(main.leftLauncher().GetSafeHwnd());
  main.SendMessage(WM_COMMAND, 32780);
  EXPECT_TRUE(IsWindowVisible(main.leftLauncher().GetSafeHwnd()));
}

TEST_F(QuickLauncherTest, GesturesThroughTheMouseHook) {
  // 0x1000 is the bit readButtonFlags looks for. It is written before start, because the flags are
  // read when the bar is placed.
  profile.WriteProfileInt(CString(L"QuickLauncher"), CString(L"VKeyPage"), 0x1000);
  profile.WriteProfileInt(CString(L"QuickLauncher"), CString(L"VKeyExit"), 0x1000);
  start(true);
  // Bands from the bottom: main, page down, page up, crop, annotation, Escape.
  {
    SCOPED_TRACE("a tap on crop");
    press(bandCentre(3), 100);
    EXPECT_TRUE(pumpUntil([] { return !commands.empty(); }));
    EXPECT_EQ(commands, std::vector<UINT>{32775});
  }
  {
    SCOPED_TRACE("a 1.2 s hold on crop does nothing");
    commands.clear();
    press(bandCentre(3), 1200);
    // Gives a wrongly posted command time to arrive before its absence is checked.
    pumpFor(200);
    EXPECT_TRUE(commands.empty());
  }
  {
    SCOPED_TRACE("a right click on main");
    press(bandCentre(0), 100, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
    EXPECT_TRUE(pumpUntil([] { return !commands.empty(); }));
    EXPECT_EQ(commands, std::vector<UINT>{32771});
  }
  {
    SCOPED_TRACE("page down, page up, Escape and its long press");
    press(bandCentre(1), 100);
    press(bandCentre(2), 100);
    press(bandCentre(5), 100);
    press(bandCentre(5), 1200);
    // Three taps give a press and a release each, six entries, and the long press on Escape gives
    // the four of Alt+F4.
    EXPECT_TRUE(pumpUntil([] { return keys.size() >= 10; }));
    const std::vector<std::pair<WORD, bool>> expected = {
        {VK_NEXT, false}, {VK_NEXT, true},   {VK_PRIOR, false}, {VK_PRIOR, true}, {VK_ESCAPE, false},
        {VK_ESCAPE, true}, {VK_MENU, false}, {VK_F4, false},    {VK_F4, true},    {VK_MENU, true}};
    EXPECT_EQ(keys, expected);
  }
  {
    SCOPED_TRACE("a drag stores the position of the monitor on release");
    // Cleared so that the check at the end of this block sees only what the drag caused.
    commands.clear();
    const std::wstring device = window->screens().currentScreen();
    const CString key = CString(L"QuickLauncherPosition");
    // The default -5 stands for nothing stored. This makes sure that the value found later comes
    // from the drag.
    ASSERT_EQ(profile.GetProfileInt(key, CString(device.c_str()), -5), static_cast<UINT>(-5));
    const int32_t before = window->leftLauncher().bar().layout().stack.anchor;
    press(bandCentre(0), 500, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, -120);
    const UINT stored = profile.GetProfileInt(key, CString(device.c_str()), -5);
    EXPECT_NE(stored, static_cast<UINT>(-5));
    const int32_t after = window->leftLauncher().bar().layout().stack.anchor;
    // The pointer went up 120 pixels; more than half of that is asked for, not the exact distance.
    EXPECT_LT(after, before - 60);
    // The right bar was never touched: it follows as the sibling of the left one.
    EXPECT_EQ(window->rightLauncher().bar().layout().stack.anchor, after);
    EXPECT_TRUE(commands.empty()) << "a drag is no click";
  }
}

// The record button shows while a recording runs: a tap pauses and resumes it, a hold
// stops it, each through the host for the recorder this window started (the bar had no
// way to the recorder and the button did nothing).
TEST_F(QuickLauncherTest, TheRecordButtonPausesResumesAndStopsTheRecording) {
  CMainWnd& main = start(true);
  // The answers are set before the command, which leads the main window to ask for them. The 7
  // given for the start comes back in each control call below.
  host.answerRecorder(::host::kRecorderStart, 7);
  host.answerRecorder(::host::kRecorderState, 0x40000000);
  main.SendMessage(WM_COMMAND, 32859);  // start/stop recording, as its hot key
  main.SendMessage(CMainWnd::kRecorderEventMessage, 25153, 7);
  const std::vector<int32_t> buttons = main.leftLauncher().bar().layout().buttons;
  const auto at = std::find(buttons.begin(), buttons.end(), quicklauncher::kRecorder);
  ASSERT_NE(at, buttons.end()) << "no record button while recording";
  // The list runs from the bottom up, as bandCentre counts, so the index is the band.
  const int32_t band = static_cast<int32_t>(at - buttons.begin());
  auto controls = [&] {
    std::vector<std::string> out;
    for (const std::string& call : host.calls()) {
      // A prefix test: it keeps the control calls and drops the other calls the host noted.
      if (call.rfind("recorder 3 ", 0) == 0) out.push_back(call);
    }
    return out;
  };
  host.clearCalls();
  press(bandCentre(band), 100);
  EXPECT_TRUE(pumpUntil([&] { return controls().size() == 1; }));
  EXPECT_EQ(controls(), std::vector<std::string>{"recorder 3 7 1"}) << "a tap pauses";

  // The top bit now marks the recording as paused. The event sent next makes the main window ask
  // again and pass the state to the bars.
  host.answerRecorder(::host::kRecorderState, static_cast<int32_t>(0xC0000000u));
  main.SendMessage(CMainWnd::kRecorderEventMessage, 25153, 7);
  host.clearCalls();
  press(bandCentre(band), 100);
  EXPECT_TRUE(pumpUntil([&] { return controls().size() == 1; }));
  EXPECT_EQ(controls(), std::vector<std::string>{"recorder 3 7 0"}) << "a tap on a paused recording resumes it";

  host.clearCalls();
  press(bandCentre(band), 1200);
  EXPECT_TRUE(pumpUntil([&] { return controls().size() == 1; }));
  // The stop stands alone in the list, so a hold does not count as a tap as well.
  EXPECT_EQ(controls(), std::vector<std::string>{"recorder 3 7 2"}) << "a hold stops";
}

// The host's cast points and remote state, asked for by the main window on the host's
// messages, reach both bars and change their icons.
TEST_F(QuickLauncherTest, CastAndRemoteStatesFromTheHostChangeTheIcons) {
  // This setting needs no 0x1000 bit; any value but zero shows the button.
  profile.WriteProfileInt(CString(L"QuickLauncher"), CString(L"RemoteSettings"), 1);
  CMainWnd& main = start(false);
  CQuickLauncher& left = main.leftLauncher();
  ASSERT_TRUE(left.composed());
  // The same snapshot updateBar composes from, so the icon checked is the one drawn.
  auto look = [](CQuickLauncher& bar) { return quicklauncher::lookOf(bar.bar(), bar.remoteState()); };
  EXPECT_EQ(quicklauncher::iconFor(quicklauncher::kRemoteSettings, look(left)), 1154);
  // Taken while the state word is still 0, to be compared after the changes below.
  const uint32_t plain = quicklauncher::testsupport::barChecksum(*left.composed());

  struct RemoteCase {
    uint32_t state;
    int32_t icon;
  };
  for (const RemoteCase& c : {RemoteCase{0x40000000u, 1152}, RemoteCase{0x80000000u, 1153}}) {
    host.answerRemote(12, static_cast<int32_t>(c.state));
    // Sent, so both bars already hold the new state when this returns.
    EXPECT_EQ(main.SendMessage(CMainWnd::kRemoteEventMessage, 55153), 0);
    for (CQuickLauncher* bar : {&main.leftLauncher(), &main.rightLauncher()}) {
      EXPECT_EQ(bar->remoteState(), c.state);
      EXPECT_EQ(quicklauncher::iconFor(quicklauncher::kRemoteSettings, look(*bar)), c.icon) << std::hex << c.state;
    }
  }
  EXPECT_NE(quicklauncher::testsupport::barChecksum(*left.composed()), plain) << "the bar was composed again";

  // A cast running (negative word) whose points all lie off this screen: the cast button
  // with the not-here picture under it, and the blink timer running.
  const size_t buttons = left.bar().layout().buttons.size();
  host.clearCalls();
  host.answerCastPoints(static_cast<int32_t>(0x80000000u), {{5000, 5000}, {-10, 20}});
  EXPECT_EQ(main.SendMessage(CMainWnd::kCastEventMessage, 27343, 9), 0);
  // One request to the host serves both bars.
  EXPECT_EQ(host.calls(), std::vector<std::string>{"cast 6 9 room 8"});
  for (CQuickLauncher* bar : {&main.leftLauncher(), &main.rightLauncher()}) {
    EXPECT_EQ(bar->bar().castState(), 0x80000000u);
    EXPECT_FALSE(bar->bar().castHere());
    // Nothing has pumped messages since the cast began, so no timer tick has reached the bar yet.
    EXPECT_FALSE(bar->bar().castBlink());
    EXPECT_TRUE(bar->bar().timerRunning());
    EXPECT_EQ(quicklauncher::underlayFor(quicklauncher::kCast, look(*bar)), 1053);
  }
  EXPECT_EQ(left.bar().layout().buttons.size(), buttons + 1) << "the cast button shows";
  EXPECT_TRUE(quillora::document::testsupport::writePngFile(
      *left.composed(), quillora::document::testsupport::inWorkingFolder("launcher_cast_remote.png")));
  // One point on this screen: the cast is here.
  host.answerCastPoints(0x40000000, {{5000, 5000}, {100, 100}});
  main.SendMessage(CMainWnd::kCastEventMessage, 27343, 9);
  // One point on the screen is enough, even with the other one off it.
  EXPECT_TRUE(left.bar().castHere());
  EXPECT_EQ(quicklauncher::underlayFor(quicklauncher::kCast, look(left)), 0);
  // The cast ended: its button goes.
  host.answerCastPoints(0, {});
  main.SendMessage(CMainWnd::kCastEventMessage, 27343, 9);
  EXPECT_EQ(left.bar().castState(), 0u);
  // Back to the count from before the cast.
  EXPECT_EQ(left.bar().layout().buttons.size(), buttons);
}

}  // namespace
}  // namespace main
