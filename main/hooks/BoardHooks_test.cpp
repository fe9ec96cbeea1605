/*
 * Checks the hooks against the running system, first through the return values of hookControl and
 * then with injected clicks and key presses. In the input tests the test thread owns the windows
 * and pumps their messages, while a HookThread runs the hooks. What the callback and window
 * procedures receive is collected in globals that the tests compare with exact lists. Each input
 * test stops its hook thread before it tears the hooks down and destroys its window.
 */
#include "main/hooks/BoardHooks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "main/hooks/HookThread.h"
#include "os/AwaitTestSupport.h"
#include "platform_windows/input/SystemInputTestSupport.h"

namespace main {
namespace {

using platform_windows::testsupport::clickHere;
using platform_windows::testsupport::pressKeys;

// Answers 0 to every event, so no press is kept from its window.
int32_t refuse(int32_t, int32_t, int32_t) { return 0; }

TEST(HookControl, AnswersEachCode) {
  ASSERT_TRUE(setUpHooks(GetModuleHandleW(nullptr)));
  // Gives the keyboard hook a real target; it is never shown, and this test sends it no input.
  const HWND target = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  const hooks::HotKey table[] = {{7, VK_F7, 32774}};
  const struct {
    const char* what;
    int32_t code;
    INT_PTR argument;
    const void* pointer;
    int32_t result;
  } cases[] = {
      {"mouse hook installed", kHookMouseInstall, reinterpret_cast<INT_PTR>(refuse), nullptr, 1},
      {"mouse hook already there", kHookMouseInstall, reinterpret_cast<INT_PTR>(refuse), nullptr, 1},
      {"mouse hook removed", kHookMouseRemove, 0, nullptr, 1},
      {"mouse hook removed again", kHookMouseRemove, 0, nullptr, 1},
      {"keyboard hook installed", kHookKeyboardInstall, reinterpret_cast<INT_PTR>(target), nullptr, 1},
      {"table set", kHookSetTable, 1, table, 1},
      {"table emptied", kHookSetTable, 0, nullptr, 1},
      {"keyboard hook removed", kHookKeyboardRemove, 0, nullptr, 1},
      {"unknown code", 12, 0, nullptr, 0},
      {"unknown code", 23, 0, nullptr, 0},
  };
  // The rows run in order and build on each other: the second install meets the hook left by the
  // first, and the second removal finds none.
  for (const auto& c : cases) EXPECT_EQ(hookControl(c.code, c.argument, c.pointer), c.result) << c.what;
  tearDownHooks();
  DestroyWindow(target);
}

std::mutex seenMutex;
std::vector<std::string> seen;
// Takes the left press (event 2) and refuses everything else. It runs on the hook thread while the
// test reads the list, hence the lock. Event 1 is left out of the record so that the lists can be
// compared exactly.
int32_t takeLeftPresses(int32_t event, int32_t x, int32_t y) {
  std::lock_guard<std::mutex> lock(seenMutex);
  if (event != 1) seen.push_back(std::to_string(event) + " " + std::to_string(x) + "," + std::to_string(y));
  return event == 2;
}
// Returns a copy made under the lock, so the comparison works on a list the hook thread cannot
// change.
std::vector<std::string> seenEvents() {
  std::lock_guard<std::mutex> lock(seenMutex);
  return seen;
}

// Needs no lock: the window belongs to the test thread, so its procedure runs there while the test
// pumps.
std::vector<UINT> windowMessages;
LRESULT CALLBACK recordButtons(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP) windowMessages.push_back(message);
  return DefWindowProcW(window, message, wParam, lParam);
}

// A press the board takes over reaches no window; its release does, and then the board
// hears that every button is up. A press it refuses is delivered.
TEST(MouseHook, ATakenPressReachesNoWindowAndItsReleaseDoes) {
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = recordButtons;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"Quillora hook test";
  RegisterClassW(&windowClass);
  // Topmost and spanning 100 to 300 both ways, so the cursor at 150,160 is over it and clicks
  // there are meant for it.
  const HWND window = CreateWindowExW(WS_EX_TOPMOST, windowClass.lpszClassName, L"", WS_POPUP | WS_VISIBLE, 100, 100,
                                      200, 200, nullptr, nullptr, windowClass.hInstance, nullptr);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(setUpHooks(GetModuleHandleW(nullptr)));
  HookThread hookThread(takeLeftPresses, [] { return static_cast<uint32_t>(GetTickCount()); });
  ASSERT_TRUE(hookThread.start());
  SetCursorPos(150, 160);
  // Waiting has to pump, because the window procedure receives its messages only when this thread
  // fetches them.
  const auto pumpUntil = [&](auto done) {
    return quillora::testsupport::awaitTrue([&] {
      MSG message;
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
      return done();
    });
  };

  clickHere(MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
  // The release is the first message expected. A press that slipped through would be queued ahead
  // of it and show up in the comparison below.
  EXPECT_TRUE(pumpUntil([] { return !windowMessages.empty(); }));
  // One taken click leaves three entries: 2 for the press, 3 for the release and 0 once every
  // button is up.
  EXPECT_EQ(seenEvents(), (std::vector<std::string>{"2 150,160", "3 150,160", "0 150,160"}));
  EXPECT_EQ(windowMessages, std::vector<UINT>{WM_LBUTTONUP});

  // The right button is refused: both its messages are delivered, and the left one
  // after it is taken again from a clear state.
  windowMessages.clear();
  clickHere(MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
  clickHere(MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
  // The record is not cleared between the clicks, so 7 is 3 entries from the first click, 1 from
  // the refused right press and 3 from the second left click.
  EXPECT_TRUE(pumpUntil([] { return seenEvents().size() >= 7; }));
  EXPECT_EQ(seenEvents(), (std::vector<std::string>{"2 150,160", "3 150,160", "0 150,160", "5 150,160",
                                                    "2 150,160", "3 150,160", "0 150,160"}));
  hookThread.stop();
  tearDownHooks();
  DestroyWindow(window);
}

std::vector<WPARAM> commandsSeen;
LRESULT CALLBACK recordCommands(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The hook posts the command number as the whole wParam, so it can be compared with the table's
  // numbers directly.
  if (message == WM_COMMAND) commandsSeen.push_back(wParam);
  return DefWindowProcW(window, message, wParam, lParam);
}

using platform_windows::testsupport::OtherProgramWindow;

// A plain key (1, Esc, an arrow) is a hot key only while a board window is in front;
// in another program it is the user's typing and must not turn the board's pages. Keys
// with modifiers act whatever is in front.
TEST(KeyboardHook, PlainKeysActOnlyWhileABoardWindowIsInFront) {
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = recordCommands;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"Quillora key hook test";
  RegisterClassW(&windowClass);
  // The board's window, and the hook's target, on this thread.
  const HWND board = CreateWindowExW(0, windowClass.lpszClassName, L"board", WS_POPUP | WS_VISIBLE, 100, 100, 150, 100,
                                     nullptr, nullptr, windowClass.hInstance, nullptr);
  ASSERT_NE(board, nullptr);
  ASSERT_TRUE(setUpHooks(GetModuleHandleW(nullptr)));
  HookThread hookThread(refuse, [] { return static_cast<uint32_t>(GetTickCount()); });
  ASSERT_TRUE(hookThread.start());
  // The board window is the target here, so its thread is the one that decides whether the board
  // is in front.
  ASSERT_EQ(hookControl(kHookKeyboardInstall, reinterpret_cast<INT_PTR>(board)), 1);
  constexpr uint8_t kCtrlShiftAlt = hooks::kModCtrl | hooks::kModShift | hooks::kModAlt;
  // The key 1 stands in the table twice, plain as 101 and with Ctrl+Shift+Alt as 103, so the
  // result shows which modifiers were matched.
  const hooks::HotKey table[] = {{0, '1', 101}, {0, VK_NEXT, 102}, {kCtrlShiftAlt, '1', 103}};
  hookControl(kHookSetTable, 3, table);
  const auto pumpUntil = [&](auto done) {
    return quillora::testsupport::awaitTrue([&] {
      MSG message;
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
      return done();
    });
  };
  // Wine settles the X focus and the key state a little after the activation.
  const auto settle = [&] {
    // The unsigned difference stays right even if the tick count wraps to 0 during the 300 ms.
    const DWORD start = GetTickCount();
    pumpUntil([&] { return GetTickCount() - start >= 300; });
  };
  // Waits for one particular command, where a bare count could be met by the wrong one.
  const auto seen = [](WPARAM command) {
    for (const WPARAM c : commandsSeen) {
      if (c == command) return true;
    }
    return false;
  };

  SetForegroundWindow(board);
  // The foreground change is awaited, since keys pressed too early would be judged against the
  // window that was in front before.
  ASSERT_TRUE(pumpUntil([&] { return GetForegroundWindow() == board; }));
  settle();
  pressKeys({'1'});
  pressKeys({VK_NEXT});
  EXPECT_TRUE(pumpUntil([&] { return commandsSeen.size() >= 2; }));
  // The order is checked too: 1 was pressed before Page Down, so 101 comes before 102.
  EXPECT_EQ(commandsSeen, (std::vector<WPARAM>{101, 102})) << "the board in front";

  {
    OtherProgramWindow other(300, 300, 0);
    ASSERT_TRUE(pumpUntil([&] { return other.window() && GetForegroundWindow() == other.window(); }));
    settle();
    // Cleared only after settling, so a late command from the first part cannot count against this
    // one.
    commandsSeen.clear();
    pressKeys({'1'});
    pressKeys({VK_NEXT});
    // A chord after them: once its command is in, the hook has seen the plain keys.
    pressKeys({VK_CONTROL, VK_SHIFT, VK_MENU, '1'});
    EXPECT_TRUE(pumpUntil([&] { return seen(103); }));
    // Exactly one entry proves that the plain keys, pressed earlier, posted neither 101 nor 102.
    EXPECT_EQ(commandsSeen, std::vector<WPARAM>{103}) << "another program in front";
  }

  // The other window's scope has ended by now, so the board comes back to the front without it.
  SetForegroundWindow(board);
  ASSERT_TRUE(pumpUntil([&] { return GetForegroundWindow() == board; }));
  settle();
  commandsSeen.clear();
  pressKeys({'1'});
  EXPECT_TRUE(pumpUntil([&] { return seen(101); })) << "the board in front again";

  // Stopped while the board window still exists, since the keyboard hook posts its commands there.
  hookThread.stop();
  tearDownHooks();
  DestroyWindow(board);
}

}  // namespace
}  // namespace main
