#include "main/board/BoardMain.h"

#include <gtest/gtest.h>

#include <cstring>

#include "main/board/BoardTestSupport.h"
#include "main/process/BoardThreads.h"
#include "main/board/BoardMainWindows.h"
#include "platform/document/PngCodec.h"
#include "platform_windows/base/ScopedHandle.h"
#include "platform_windows/host/HostCodes.h"
#include "platform_windows/input/SystemInputTestSupport.h"

namespace main {
namespace {

using platform_windows::ScopedHandle;
using testsupport::ScratchRegistryKey;
using testsupport::TestBoardWindows;
using testsupport::TraceLines;

const char kSecondBoardSwitch[] = "--second-board";

HWND lastAdviceWindow = nullptr;
HWND makeAdviceWindow() {
  lastAdviceWindow = makeBareAdviceWindow();
  return lastAdviceWindow;
}

std::string handleText(HWND window) { return "h" + std::to_string(reinterpret_cast<INT_PTR>(window)); }

// A board on a memory profile and scratch registry keys, so it touches nothing real.
class BoardTest : public ::testing::Test {
 protected:
  BoardTest() : profile(&store), profileKey(L"profile"), runKey(L"run"), windows(profile) {
    setHost(&host);
    host.answerQuery(host::kQueryVersion, 0x0C001000);
  }
  ~BoardTest() override { setHost(nullptr); }

  BoardParts parts(BoardWindows& boardWindows) {
    return {&boardWindows, makeAdviceWindow, &profile, GetModuleHandleW(nullptr), profileKey.path(), runKey.path(),
            [] { return static_cast<uint32_t>(GetTickCount()); }};
  }

  // The calls in `wanted` appear in this order among the host's calls (others between).
  ::testing::AssertionResult callsInOrder(const std::vector<std::string>& wanted) {
    const std::vector<std::string> calls = host.calls();
    size_t at = 0;
    for (const std::string& call : calls) {
      if (at < wanted.size() && call == wanted[at]) ++at;
    }
    if (at == wanted.size()) return ::testing::AssertionSuccess();
    std::string all;
    for (const std::string& call : calls) all += "\n  " + call;
    return ::testing::AssertionFailure() << "missing \"" << wanted[at] << "\" in order; calls:" << all;
  }

  MemoryProfileStore store;
  CProfile profile;
  ScratchRegistryKey profileKey;
  ScratchRegistryKey runKey;
  host::TestHost host;
  TestBoardWindows windows;
};

bool threadEnded(DWORD id) {
  ScopedHandle thread(OpenThread(SYNCHRONIZE, FALSE, id));
  return !thread || WaitForSingleObject(thread.get(), 0) == WAIT_OBJECT_0;
}

// The whole start and stop as the host sees it, for a host build at and just past the
// last one that is told it will soon be unsupported.
TEST_F(BoardTest, StartsAndStopsInOrderAndLeavesNoThread) {
  const struct {
    uint32_t version;
    bool notice;
  } cases[] = {{0x0C00102C, true}, {0x0C00102D, false}};
  for (const auto& c : cases) {
    host.clearCalls();
    host.answerQuery(host::kQueryVersion, c.version);
    profile.WriteProfileInt(CString(L"Remote"), CString(L"SvrStart"), 1);
    // A remote-control server window of a process the host does not own.
    WNDCLASSW remoteClass = {};
    remoteClass.lpfnWndProc = DefWindowProcW;
    remoteClass.hInstance = GetModuleHandleW(nullptr);
    remoteClass.lpszClassName = L"Quillora 3.0 : Remote";
    RegisterClassW(&remoteClass);
    const HWND remote = CreateWindowExW(0, remoteClass.lpszClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                        remoteClass.hInstance, nullptr);
    ASSERT_NE(remote, nullptr);

    DWORD hookThread = 0;
    DWORD adviceThread = 0;
    const int32_t result = testsupport::runBoardWhile(parts(windows), host, [&] {
      hookThread = boardThreads().hook.load();
      adviceThread = boardThreads().advice.load();
      quillora::testsupport::awaitTrue([&] {
        for (const std::string& call : host.calls()) {
          if (call.rfind(c.notice ? "box 1 0 \"" : "query 1", 0) == 0) return true;
        }
        return false;
      });
    });

    EXPECT_EQ(result, 1) << c.version;
    const std::string advice = handleText(lastAdviceWindow);
    std::vector<std::string> order = {"setAdviceWindow " + advice, "remote 2 " + handleText(remote), "remote 1 0",
                                      "box 1 0 null 0 0 0"};
    if (c.notice) {
      order.push_back(
          "box 1 0 \"This Quillora3 version will soon no longer be supported.\nPlease update to the latest version "
          "now.\" 2 -1 0");
    }
    EXPECT_TRUE(callsInOrder(order)) << c.version;
    EXPECT_TRUE(callsInOrder({"setMainWindows " + handleText(windows.main) + " " + handleText(windows.manager),
                              "setMainWindows 0 0", "setAdviceWindow 0"}));
    EXPECT_EQ(host.calls().back(), "setAdviceWindow 0");
    if (!c.notice) {
      for (const std::string& call : host.calls()) EXPECT_EQ(call.find("no longer"), std::string::npos) << call;
    }
    EXPECT_FALSE(IsWindow(remote)) << "the unclaimed server window is closed";
    EXPECT_EQ(profile.GetProfileInt(CString(L"Remote"), CString(L"SvrStart"), 7), 0u);
    ASSERT_NE(hookThread, 0u);
    ASSERT_NE(adviceThread, 0u);
    EXPECT_TRUE(threadEnded(hookThread)) << "hook thread";
    EXPECT_TRUE(threadEnded(adviceThread)) << "advice thread";
    EXPECT_FALSE(IsWindow(lastAdviceWindow));
  }
}

// The real main window on that profile, its store in a scratch folder, no view groups.
CMainWnd::Parts realWindowParts(CProfile& profile) {
  CMainWnd::Parts parts;
  parts.profile = &profile;
  parts.user = nullptr;
  wchar_t temp[MAX_PATH] = L"";
  GetTempPathW(MAX_PATH, temp);
  parts.workspace = CString(temp) + L"board_main_" + CString(std::to_wstring(GetCurrentProcessId()).c_str());
  parts.resources = GetModuleHandleW(nullptr);
  return parts;
}

LONG WINAPI hostsFilter(EXCEPTION_POINTERS*) { return EXCEPTION_CONTINUE_SEARCH; }

// The host may unload the library once the board returns: no filter of it stays behind.
TEST_F(BoardTest, AMainWindowThatCannotBeMadeEndsTheBoardWithNoThreadLeft) {
  TraceLines trace;
  windows.failMain = true;
  const LPTOP_LEVEL_EXCEPTION_FILTER before = SetUnhandledExceptionFilter(hostsFilter);
  EXPECT_EQ(runBoard(0, nullptr, parts(windows)), 0);
  EXPECT_EQ(SetUnhandledExceptionFilter(before), &hostsFilter) << "the crash filter is left installed";
  EXPECT_TRUE(trace.has("Main: exit thread by Window creation error !!"));
  for (const std::string& call : host.calls()) EXPECT_EQ(call.find("setMainWindows"), std::string::npos) << call;
  EXPECT_EQ(boardThreads().hook.load(), 0u);
  EXPECT_EQ(boardThreads().advice.load(), 0u);
}

// A second board in the logon session (another process) stops at its main window; the
// first runs on.
TEST_F(BoardTest, ASecondBoardInTheSessionReturnsZeroAndTheFirstRunsOn) {
  BoardMainWindows first(realWindowParts(profile));
  DWORD secondExit = 0;
  const int32_t result = testsupport::runBoardWhile(parts(first), host, [&] {
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(exe) + L"\" --second-board";
    STARTUPINFOW startup = {sizeof startup};
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
      return;
    }
    ScopedHandle thread(process.hThread);
    ScopedHandle handle(process.hProcess);
    if (WaitForSingleObject(handle.get(), 60000) != WAIT_OBJECT_0) {
      TerminateProcess(handle.get(), 99);
      ADD_FAILURE() << "the second board did not end";
      return;
    }
    GetExitCodeProcess(handle.get(), &secondExit);
  });
  EXPECT_EQ(secondExit, 2u) << "1: the second board ran; 2: it stopped with the window-creation error";
  EXPECT_EQ(result, 1);
}

int secondBoard() {
  host::TestHost secondHost;
  setHost(&secondHost);
  TraceLines trace;
  MemoryProfileStore secondStore;
  CProfile secondProfile(&secondStore);
  BoardMainWindows windows(realWindowParts(secondProfile));
  ScratchRegistryKey profileKey(L"second profile");
  ScratchRegistryKey runKey(L"second run");
  const BoardParts parts = {&windows, makeBareAdviceWindow, &secondProfile, GetModuleHandleW(nullptr),
                            profileKey.path(), runKey.path(), [] { return static_cast<uint32_t>(GetTickCount()); }};
  const int32_t result = runBoard(0, nullptr, parts);
  return result + (trace.has("exit thread by Window creation error !!") ? 2 : 0);
}

LRESULT CALLBACK refuseCreation(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) return FALSE;
  return DefWindowProcW(window, message, wParam, lParam);
}

// A hook thread without its window would leave the hook codes to the UI thread: the
// board stops before its advice thread and windows.
TEST_F(BoardTest, AHookThreadThatCannotStartEndsTheBoard) {
  TraceLines trace;
  WNDCLASSW blocker = {};
  blocker.lpfnWndProc = refuseCreation;
  blocker.hInstance = GetModuleHandleW(nullptr);
  blocker.lpszClassName = L"Quillora 3.0 : Hooks";
  ASSERT_NE(RegisterClassW(&blocker), 0);
  EXPECT_EQ(runBoard(0, nullptr, parts(windows)), 0);
  UnregisterClassW(blocker.lpszClassName, blocker.hInstance);
  EXPECT_TRUE(trace.has("Main: exit thread by Hook creation error !!"));
  EXPECT_EQ(windows.main.load(), nullptr) << "no main window";
  for (const std::string& call : host.calls()) EXPECT_EQ(call.find("setAdviceWindow"), std::string::npos) << call;
}

// Ctrl+Shift+Alt+key pressed and released.
void pressWithCtrlShiftAlt(WORD key) { platform_windows::testsupport::pressKeys({VK_CONTROL, VK_SHIFT, VK_MENU, key}); }

// The keyboard hook lives on the hook thread: a UI thread busy for 3 s neither delays
// the keys nor loses the command, which waits in its queue.
TEST_F(BoardTest, AHotKeyReachesTheMainWindowWhileTheUiThreadIsBusy) {
  bool busyWhenSent = false;
  bool delivered = false;
  EXPECT_EQ(testsupport::runBoardWhile(parts(windows), host,
                                       [&] {
                                         PostMessageW(windows.main, TestBoardWindows::kBusy, 3000, 0);
                                         quillora::testsupport::awaitTrue([&] { return windows.busy.load(); });
                                         pressWithCtrlShiftAlt(VK_F7);
                                         busyWhenSent = windows.busy.load();
                                         delivered = quillora::testsupport::awaitTrue(
                                             [&] { return windows.sawCommand(32774); });
                                       }),
            1);
  EXPECT_TRUE(busyWhenSent) << "the keys went through while the UI thread was still busy";
  EXPECT_TRUE(delivered);
  EXPECT_EQ(windows.commandsSeen(), std::vector<WPARAM>{32774});
}

TEST_F(BoardTest, HotkeysUseZeroLeavesTheTableEmpty) {
  profile.WriteProfileInt(CString(L"Hotkeys"), CString(L"Use"), 0);
  EXPECT_EQ(testsupport::runBoardWhile(parts(windows), host,
                                       [&] {
                                         pressWithCtrlShiftAlt(VK_F7);
                                         // A marker after it: once the marker's command is in,
                                         // the hook has seen the keys before it.
                                         const hooks::HotKey marker[] = {
                                             {hooks::kModCtrl | hooks::kModShift | hooks::kModAlt, VK_F8, 4321}};
                                         hookControl(kHookSetTable, 1, marker);
                                         pressWithCtrlShiftAlt(VK_F8);
                                         quillora::testsupport::awaitTrue([&] { return windows.sawCommand(4321); });
                                       }),
            1);
  EXPECT_EQ(windows.commandsSeen(), std::vector<WPARAM>{4321});
}

// Pictures put on notes (a crop on a note page, a background) are stored as PNG: the board
// has a codec for its run (it had none, and each such picture was refused).
TEST_F(BoardTest, PicturesCanBeCodedWhileTheBoardRuns) {
  bool encoded = false;
  EXPECT_EQ(testsupport::runBoardWhile(parts(windows), host,
                                       [&] {
                                         quillora::document::PngCodec* codec = quillora::document::pngCodec();
                                         const uint32_t pixels[4] = {0xFF102030u, 0xFF405060u, 0x80708090u, 0u};
                                         quillora::Bytes png;
                                         encoded = codec && codec->encode(pixels, 2, 2, 2, png).ok() && !png.empty();
                                       }),
            1);
  EXPECT_TRUE(encoded);
  EXPECT_EQ(quillora::document::pngCodec(), nullptr) << "the codec is the board's, for its run";
}

std::wstring runValue(const wchar_t* runKey) {
  wchar_t value[MAX_PATH + 8] = {};
  DWORD size = sizeof value;
  if (RegGetValueW(HKEY_CURRENT_USER, runKey, L"Quillora3", RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS) {
    return L"(none)";
  }
  return value;
}

TEST_F(BoardTest, TheAutostartValueIsWrittenOnlyOnTheFirstRun) {
  wchar_t exe[MAX_PATH];
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  EXPECT_TRUE(writeAutostartOnFirstRun(profileKey.path(), runKey.path()));
  EXPECT_EQ(runValue(runKey.path()), L"\"" + std::wstring(exe) + L"\"");

  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, profileKey.path(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(key);
  RegDeleteKeyValueW(HKEY_CURRENT_USER, runKey.path(), L"Quillora3");
  EXPECT_FALSE(writeAutostartOnFirstRun(profileKey.path(), runKey.path()));
  EXPECT_EQ(runValue(runKey.path()), L"(none)");
}

}  // namespace
}  // namespace main

// The program's main is in SecondProcessMain_test.cpp: a function main cannot share a
// file with the namespace main.
int runTestProgram(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], main::kSecondBoardSwitch) == 0) return main::secondBoard();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
