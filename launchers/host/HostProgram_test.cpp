// "Quillora.exe" as a process, beside a stand-in library that logs what the host gives it
// (StubQuillora_testdll.cpp): the board's start, the command mode, and the relay of a
// second instance to a board window that this test plays.
#include <windows.h>

#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "classlib/CString.h"
#include "launchers/host/HostProgram.h"
#include "launchers/host/ObjectHolders.h"
#include "launchers/host/ProcessTestSupport.h"
#include "launchers/host/StateMemory.h"
#include "platform_windows/base/ScopedHandle.h"
#include "platform_windows/host/HostCodes.h"
#include "os/AwaitTestSupport.h"
#include "platform/document/PictureTestSupport.h"

namespace host {
namespace {

struct Copied {
  ULONG_PTR kind = 0;
  DWORD size = 0;
  std::vector<uint8_t> bytes;
  int count = 0;
};
Copied copied;
int exitCommands = 0;

LRESULT CALLBACK boardProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && LOWORD(wParam) == kExitCommand) ++exitCommands;
  if (message == WM_COPYDATA) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    const auto* bytes = static_cast<const uint8_t*>(data->lpData);
    copied = {data->dwData, data->cbData, std::vector<uint8_t>(bytes, bytes + data->cbData), copied.count + 1};
    return 1;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// A window of this test's thread under the class name, whose messages boardProc notes.
HWND makeWindow(const wchar_t* className) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = boardProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = className;
  RegisterClassW(&windowClass);
  return CreateWindowExW(0, className, L"board", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, windowClass.hInstance, nullptr);
}

// A message box the process shows: its caption and the texts of its static controls.
struct Box {
  HWND window = nullptr;
  std::wstring caption, text;
};

struct BoxSearch {
  DWORD process;
  Box box;
};

BOOL CALLBACK findBox(HWND window, LPARAM context) {
  auto* search = reinterpret_cast<BoxSearch*>(context);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  wchar_t name[16] = L"";
  GetClassNameW(window, name, 16);
  if (owner != search->process || wcscmp(name, L"#32770") != 0 || !IsWindowVisible(window)) return TRUE;
  search->box.window = window;
  return FALSE;
}

BOOL CALLBACK addStaticText(HWND child, LPARAM context) {
  wchar_t name[16] = L"", line[2048] = L"";
  GetClassNameW(child, name, 16);
  if (_wcsicmp(name, L"Static") == 0 && GetWindowTextW(child, line, 2048) > 0) {
    *reinterpret_cast<std::wstring*>(context) += line;
  }
  return TRUE;
}

Box boxOf(DWORD process) {
  BoxSearch search{process, {}};
  EnumWindows(findBox, reinterpret_cast<LPARAM>(&search));
  Box& box = search.box;
  if (!box.window) return box;
  wchar_t text[2048] = L"";
  GetWindowTextW(box.window, text, 2048);
  box.caption = text;
  EnumChildWindows(box.window, addStaticText, reinterpret_cast<LPARAM>(&box.text));
  return box;
}

// The box as the user sees it, saved in the test's working folder for a person to look at.
void savePicture(HWND window, const std::string& name) {
  RECT r{};
  GetWindowRect(window, &r);
  const int width = r.right - r.left, height = r.bottom - r.top;
  if (width <= 0 || height <= 0) return;
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB};
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
  GdiFlush();
  auto* pixels = static_cast<uint32_t*>(bits);
  for (int i = 0; i < width * height; ++i) pixels[i] |= 0xFF000000u;
  quillora::document::testsupport::writePngFile(pixels, width, height, width,
                                                quillora::document::testsupport::inWorkingFolder(name));
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
}

class HostProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = testsupport::makeScratchFolder(L"host-program");
    ASSERT_TRUE(testsupport::placeBuilt(L"Quillora.exe", folder_, L"Quillora.exe"));
    ASSERT_TRUE(testsupport::placeBuilt(L"QuilloraStub.dll", folder_, L"Quillora.dll"));
    DeleteFileW((folder_ + L"stub.log").c_str());
  }
  void TearDown() override { testsupport::removeScratchFolder(folder_); }

  // Runs the host with the arguments, handling this thread's messages meanwhile (the
  // relay's board window is the test's); its exit code, or -1 when it still runs after 10 s.
  int run(const std::wstring& arguments) { return testsupport::runProgram(folder_, L"Quillora.exe", arguments); }

  // Runs the host and answers the first message box it shows with OK (the user at the
  // screen reads and closes it); the box as it was, and the host's exit code.
  int runAnsweringBox(const std::wstring& arguments, Box& box) {
    HANDLE process = testsupport::startProgram(folder_ + L"Quillora.exe", arguments, folder_.c_str());
    if (!process) return -2;
    const DWORD id = GetProcessId(process);
    const DWORD start = GetTickCount();
    while (!box.window && GetTickCount() - start < 10000 && WaitForSingleObject(process, 50) == WAIT_TIMEOUT) {
      MSG message;
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
      box = boxOf(id);
    }
    if (box.window) {
      savePicture(box.window, "state-memory-held.png");
      PostMessageW(box.window, WM_COMMAND, IDOK, 0);
    }
    return testsupport::awaitExit(process, 10000);
  }

  std::string log() const { return testsupport::readText(folder_ + L"stub.log"); }
  std::string folderUtf8() const { return std::string(folder_.begin(), folder_.end()); }

  std::wstring folder_;
};

// The build's own program beside the real library, whose board mode is still a stand-in:
// the host enters it and ends with the library's answer.
TEST(HostProgramWithLibraryTest, TheRealBoardRunsUntilExitAndItsAnswerIsTheExitCode) {
  const std::wstring path = L"C:\\probe" + std::to_wstring(GetCurrentProcessId()) + L".quillora3";
  HANDLE process = testsupport::startProgram(testsupport::folderOf() + L"Quillora.exe", path);
  ASSERT_NE(process, nullptr);
  // The board stores its main window in the host's state memory once it runs.
  HWND board = nullptr;
  EXPECT_TRUE(quillora::testsupport::awaitTrue([&] { return (board = runningBoardWindow()) != nullptr; }));
  EXPECT_EQ(WaitForSingleObject(process, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "the board ended by itself";
  if (board) PostMessageW(board, WM_COMMAND, kExitCommand, 0);
  // 0: the board ran and the library answered 1; -1: it did not end within 10 s.
  EXPECT_EQ(testsupport::awaitExit(process, 10000), 0);
}

TEST_F(HostProgramTest, TheBoardGetsTheStateMemoryAndTheHostsAnswers) {
  EXPECT_EQ(run(L""), 0);
  EXPECT_EQ(log(), "board 0 \n"
                   "query 1 = c05110b\n"
                   "query 4 set\n"
                   "library " + folderUtf8() + "Quillora.dll\n"
                   "query 30 the stored address\n"
                   "query 41 = 0 built in\n"
                   "query 51 = 1 own icon\n"
                   "main window stored\n"
                   "advice window stored\n"
                   "notify 12 = 0\n"
                   "recorder 1 = 0\n"
                   "recorder 6 = 0\n"
                   "cast 6 = 0\n"
                   "remote 12 = 0\n"
                   "remote creator called\n"
                   "remote 2 = 1\n"
                   "remote window closed\n"
                   "cast creator called\n"
                   "cast window closed\n");
}

TEST_F(HostProgramTest, ANoteDatabaseArgumentOpensTheBoardWithIt) {
  EXPECT_EQ(run(L"\"C:\\notes\\Lesson 3.QUILLORA3\""), 0);
  EXPECT_EQ(log().substr(0, log().find('\n')), "board 1 C:\\notes\\Lesson 3.QUILLORA3");
}

TEST_F(HostProgramTest, ACommandLeavesTheStateMemoryAlone) {
  EXPECT_EQ(run(L"/cmd:default_ext"), 0);
  EXPECT_EQ(log(), "command 36198592 /cmd:default_ext\nstate memory absent\nquery 4 = 0\n");
}

TEST_F(HostProgramTest, ASecondInstanceRelaysTheNoteDatabaseAndNeverLoadsTheLibrary) {
  StateMemory memory;
  ASSERT_EQ(memory.createOrOpen(), StateMemory::Opened::kCreated);
  HWND board = makeWindow(L"Quillora 3.0");
  ASSERT_NE(board, nullptr);

  // No board window yet, and the memory's holder (this test) is no host: it squats the
  // memory, and the host says so with its own code instead of ending as if a board ran,
  // and tells the user at the screen which program it is.
  copied = {};
  Box box;
  EXPECT_EQ(runAnsweringBox(L"C:\\n.quillora3", box), kExitStateMemoryHeld);
  EXPECT_EQ(copied.count, 0);
  ASSERT_NE(box.window, nullptr) << "no message box named the holder";
  wchar_t own[MAX_PATH] = L"";
  GetModuleFileNameW(nullptr, own, MAX_PATH);
  const std::wstring holder = std::wstring(own) + L" (PID " + std::to_wstring(GetCurrentProcessId()) + L")";
  EXPECT_NE(box.text.find(holder), std::wstring::npos) << CString(box.text.c_str()).toUtf8();
  EXPECT_EQ(box.text.find(L"$HOLDER$"), std::wstring::npos);
  EXPECT_EQ(box.text.find(L"NOTI_STATEHELD"), std::wstring::npos);
  EXPECT_EQ(box.caption, L"Quillora3");

  memory.setWindow(state::kMainWindow, board);
  EXPECT_EQ(run(L"C:\\n.quillora3"), 0);
  EXPECT_EQ(run(L"notes.txt"), 0);
  EXPECT_EQ(copied.count, 1);
  EXPECT_EQ(copied.kind, 1u);
  // The text and its terminator, nothing past it.
  EXPECT_EQ(copied.size, 30u);
  const std::wstring path = L"C:\\n.quillora3";
  std::vector<uint8_t> want;
  for (wchar_t unit : path) {
    want.push_back(static_cast<uint8_t>(unit));
    want.push_back(static_cast<uint8_t>(unit >> 8));
  }
  want.insert(want.end(), {0, 0});
  EXPECT_EQ(copied.bytes, want);
  EXPECT_EQ(log(), "");  // the library was never loaded
  DestroyWindow(board);
}

// The holders of the state memory are found in the system's handle table and named by
// their program, as the host names a program that squats the memory.
TEST(ObjectHoldersTest, TheProcessesHoldingTheStateMemoryAreNamed) {
  StateMemory memory;
  ASSERT_EQ(memory.createOrOpen(), StateMemory::Opened::kCreated);
  StateMemory second;
  ASSERT_EQ(second.open(), StateMemory::Opened::kExisting);
  EXPECT_TRUE(objectHolders(memory.handle()).empty()) << "this process is left out";
  const std::vector<ObjectHolder> holders = objectHolders(memory.handle(), 0);
  ASSERT_EQ(holders.size(), 1u) << "once, however many handles it has";
  EXPECT_EQ(holders[0].process, GetCurrentProcessId());
  wchar_t own[MAX_PATH] = L"";
  GetModuleFileNameW(nullptr, own, MAX_PATH);
  EXPECT_EQ(_wcsicmp(holders[0].image.c_str(), own), 0) << CString(holders[0].image.c_str()).toUtf8();
  // Another object of the same type is not this one.
  const platform_windows::ScopedHandle other(
      CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, L"Quillora::3::other"));
  ASSERT_TRUE(other);
  EXPECT_EQ(objectHolders(memory.handle(), 0).size(), 1u);
}

// The shell's "/running" and "/exit" open the state memory only, and speak to a window of
// the board's class alone: the memory may have been made by another program.
TEST_F(HostProgramTest, RunningAndExitAnswerForTheBoardAndSendItExit) {
  for (const wchar_t* argument : {L"/running", L"/exit"}) {
    EXPECT_EQ(run(argument), 1) << "no board runs";
  }
  StateMemory probe;
  EXPECT_EQ(probe.open(), StateMemory::Opened::kFailed) << "made by the host";

  StateMemory memory;
  ASSERT_EQ(memory.createOrOpen(), StateMemory::Opened::kCreated);
  HWND other = makeWindow(L"HostProgramTestOther");
  HWND board = makeWindow(L"Quillora 3.0");
  ASSERT_NE(other, nullptr);
  ASSERT_NE(board, nullptr);
  exitCommands = 0;

  memory.setWindow(state::kMainWindow, other);
  EXPECT_EQ(run(L"/running"), 1);
  EXPECT_EQ(run(L"/exit"), 1);
  memory.setWindow(state::kMainWindow, board);
  EXPECT_EQ(run(L"/running"), 0);
  EXPECT_EQ(run(L"/exit"), 0);
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  EXPECT_EQ(exitCommands, 1);
  EXPECT_EQ(log(), "");  // the library was never loaded
  DestroyWindow(board);
  DestroyWindow(other);
}

TEST_F(HostProgramTest, TheReporterAppendsTheCrashTextToTheUsersReports) {
  StateMemory memory;
  ASSERT_EQ(memory.createOrOpen(), StateMemory::Opened::kCreated);
  const std::wstring text = L"crash " + std::to_wstring(GetTickCount());
  memory.writeText(state::kCrashText, state::kCrashTextUnits, text.c_str());
  EXPECT_EQ(run(L"/report"), 0);
  wchar_t documents[MAX_PATH];
  ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 0, documents), S_OK);
  std::ifstream reports((std::wstring(documents) + L"\\Quillora3\\crash-reports.txt").c_str(), std::ios::binary);
  std::stringstream all;
  all << reports.rdbuf();
  EXPECT_NE(all.str().find(std::string(text.begin(), text.end()) + "\r\n"), std::string::npos) << all.str();
}

TEST_F(HostProgramTest, TheReporterWithoutAHostFailsAndLeavesNoStateMemory) {
  EXPECT_EQ(run(L"/report"), 1);
  StateMemory memory;
  EXPECT_EQ(memory.open(), StateMemory::Opened::kFailed);
}

}  // namespace
}  // namespace host
