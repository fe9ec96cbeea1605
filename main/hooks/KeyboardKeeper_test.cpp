// The keeper under Wine: the window that had the keyboard goes while the X server's
// keyboard is on its root window (where Wine leaves it when no window manager hands it
// on), and the board's chord pressed on the X server's keyboard still reaches the
// keyboard hook once the keeper has taken the keyboard back. Another program in front
// keeps the keyboard: the keeper takes nothing from a window that is still there.
#include "main/hooks/KeyboardKeeper.h"

#include <gtest/gtest.h>

#include <vector>

#include "main/hooks/BoardHooks.h"
#include "main/hooks/HookThread.h"
#include "os/AwaitTestSupport.h"
#include "platform_windows/input/SystemInputTestSupport.h"
#include "platform_windows/input/XKeyboardTestSupport.h"

namespace main {
namespace {

using platform_windows::testsupport::OtherProgramWindow;
using platform_windows::testsupport::xKeyboardChord;

int32_t refuse(int32_t, int32_t, int32_t) { return 0; }

std::vector<WPARAM> commandsSeen;
LRESULT CALLBACK recordCommands(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) commandsSeen.push_back(wParam);
  return DefWindowProcW(window, message, wParam, lParam);
}

TEST(KeyboardKeeper, TakesTheKeyboardBackWhenItsWindowWentAndNoneTookIt) {
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = recordCommands;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"Quillora keeper test";
  RegisterClassW(&windowClass);
  // The board's hidden main window as the hook's target, and its keeper.
  const HWND board = CreateWindowExW(0, windowClass.lpszClassName, L"board", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                     windowClass.hInstance, nullptr);
  ASSERT_NE(board, nullptr);
  ASSERT_TRUE(setUpHooks(GetModuleHandleW(nullptr)));
  HookThread hookThread(refuse, [] { return static_cast<uint32_t>(GetTickCount()); });
  ASSERT_TRUE(hookThread.start());
  ASSERT_EQ(hookControl(kHookKeyboardInstall, reinterpret_cast<INT_PTR>(board)), 1);
  constexpr uint8_t kCtrlShiftAlt = hooks::kModCtrl | hooks::kModShift | hooks::kModAlt;
  const hooks::HotKey table[] = {{kCtrlShiftAlt, VK_F9, 201}};
  hookControl(kHookSetTable, 1, table);
  KeyboardKeeper keeper;
  ASSERT_TRUE(keeper.create(GetModuleHandleW(nullptr)));
  const auto pumpUntil = [&](auto done, DWORD ms = 10000) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < ms) {
      MSG message;
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
      if (done()) return true;
      Sleep(10);
    }
    return done();
  };
  const auto pumpFor = [&](DWORD ms) { pumpUntil([] { return false; }, ms); };

  // A window of the board's (a print window) has the keyboard; the X server's keyboard goes
  // to its root, then the window goes.
  const HWND printWindow = CreateWindowExW(0, windowClass.lpszClassName, L"print", WS_POPUP | WS_VISIBLE, 200, 200, 300,
                                           200, nullptr, nullptr, windowClass.hInstance, nullptr);
  SetForegroundWindow(printWindow);
  ASSERT_TRUE(pumpUntil([&] { return GetForegroundWindow() == printWindow; }));
  pumpFor(500);
  ASSERT_TRUE(platform_windows::testsupport::xKeyboardToTheRoot()) << "no xdotool";
  ASSERT_TRUE(pumpUntil([&] { return GetForegroundWindow() != printWindow; })) << "the keyboard left the window";
  DestroyWindow(printWindow);
  EXPECT_TRUE(pumpUntil([&] { return GetForegroundWindow() == keeper.window(); })) << "the keeper took the keyboard";
  pumpFor(500);
  commandsSeen.clear();
  ASSERT_TRUE(xKeyboardChord(L"ctrl+shift+alt+F9"));
  EXPECT_TRUE(pumpUntil([&] { return !commandsSeen.empty(); })) << "the chord on the keyboard after the window went";

  // A program started while the keeper holds the keyboard gets it for its window, as one
  // does that starts while no window is in front (Wine's own notepad here).
  {
    ASSERT_EQ(GetForegroundWindow(), keeper.window());
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION program = {};
    wchar_t line[] = L"notepad.exe";
    ASSERT_TRUE(CreateProcessW(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &program));
    const auto programInFront = [&] {
      DWORD process = 0;
      const HWND front = GetForegroundWindow();
      return front && GetWindowThreadProcessId(front, &process) && process == program.dwProcessId;
    };
    EXPECT_TRUE(pumpUntil(programInFront)) << "the program's window did not get the keyboard";
    TerminateProcess(program.hProcess, 0);
    WaitForSingleObject(program.hProcess, 5000);
    CloseHandle(program.hThread);
    CloseHandle(program.hProcess);
    pumpFor(500);
  }

  // Another program has the keyboard and keeps it, also when the X server's keyboard then
  // leaves it for the root: its window is still there.
  {
    OtherProgramWindow other(300, 300, 0);
    ASSERT_TRUE(pumpUntil([&] { return other.window() && GetForegroundWindow() == other.window(); }));
    pumpFor(500);
    ASSERT_TRUE(platform_windows::testsupport::xKeyboardToTheRoot());
    pumpFor(1500);
    EXPECT_NE(GetForegroundWindow(), keeper.window()) << "the keeper took the keyboard from a window still there";
  }

  keeper.destroy();
  hookThread.stop();
  tearDownHooks();
  DestroyWindow(board);
}

}  // namespace
}  // namespace main
