// The two launcher programs as processes, each copied into a folder of its own beside a
// stand-in library that logs its Quillora3 calls (LauncherStub_testdll.cpp); the test
// plays the host that made the state memory, and reads the launchers' traces from the
// session's trace ring.
#include <windows.h>

#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "launchers/common/LauncherHost.h"
#include "launchers/host/AdviceRecord.h"
#include "launchers/host/HeldTraceRing.h"
#include "launchers/host/ProcessTestSupport.h"
#include "launchers/host/StateMemory.h"
#include "os/AwaitTestSupport.h"
#include "platform_windows/host/HostCodes.h"

namespace launcher {
namespace {

using host::testsupport::placeBuilt;

std::string narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

using HeldRing = host::testsupport::HeldTraceRing;

// Whether an entry's "category: text" holds `text`.
bool contains(const std::vector<HeldRing::Entry>& entries, const std::string& text) {
  for (const HeldRing::Entry& entry : entries) {
    if ((entry.category + ": " + entry.text).find(text) != std::string::npos) return true;
  }
  return false;
}

class LauncherProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = host::testsupport::makeScratchFolder(L"launcher");
    ASSERT_TRUE(placeBuilt(L"..\\reader\\QuilloraReader.exe", folder_, L"QuilloraReader.exe"));
    ASSERT_TRUE(placeBuilt(L"..\\recorder\\QuilloraRecorder.exe", folder_, L"QuilloraRecorder.exe"));
    place(L"LauncherStub.dll", L"Quillora.dll");
  }
  void TearDown() override { host::testsupport::removeScratchFolder(folder_); }

  void place(const wchar_t* built, const wchar_t* as) { ASSERT_TRUE(placeBuilt(built, folder_, as)); }
  // The host's state memory, publishing a library path.
  void makeState(const std::wstring& library) {
    ASSERT_EQ(state_.createOrOpen(), host::StateMemory::Opened::kCreated);
    state_.write32(host::state::kVersion, host::kHostVersion);
    state_.writeText(host::state::kLibraryPath, host::state::kLibraryPathUnits, library.c_str());
  }

  // Runs the program with the arguments; its exit code, -1 when still running after limitMs.
  int run(const wchar_t* program, const std::wstring& arguments, DWORD limitMs = 10000) {
    return host::testsupport::runProgram(folder_, program, arguments, limitMs);
  }

  std::string log() const { return host::testsupport::readText(folder_ + L"stub.log"); }
  std::string firstLine() const {
    const std::string all = log();
    return all.substr(0, all.find('\n'));
  }

  std::wstring folder_;
  host::StateMemory state_;
};

struct CallCase {
  const wchar_t* program;
  const wchar_t* arguments;
  const char* call;   // the stub's first line; "" when no call was made
  const char* trace;  // one trace of the launcher
};

TEST_F(LauncherProcessTest, EachModeFlagMakesItsCallWithItsTraces) {
  makeState(folder_ + L"Quillora.dll");
  HeldRing ring;
  const CallCase cases[] = {
      {L"QuilloraReader.exe", L"C:\\docs\\a b.pdf", "reader [C:\\docs\\a b.pdf]", "ReaderApp: go Reader"},
      {L"QuilloraReader.exe", L"\"C:\\x /cmd:y.pdf\"", "reader [\"C:\\x /cmd:y.pdf\"]", "ReaderApp: exit Reader"},
      {L"QuilloraReader.exe", L"/cmd:default_ext", "command 35431334 [/cmd:default_ext]", "ReaderApp: go Command pid:"},
      {L"QuilloraReader.exe", L"a.pdf /cmd:default_ext", "command 35431334 [a.pdf /cmd:default_ext]",
       "ReaderApp: exit Command pid:"},
      {L"QuilloraRecorder.exe", L"/record 10,20,800,600 \"C:\\v\\my clip.mp4\"", "recorder 10 20 800 600 [C:\\v\\my clip.mp4]",
       "RecordApp: go Recoder 10,20,800,600"},
      {L"QuilloraRecorder.exe", L"/record 0x10,020,-5,7 clip.mp4", "recorder 16 16 -5 7 [clip.mp4]",
       "RecordApp: exit Recoder"},
      {L"QuilloraRecorder.exe", L"/record -1,2,3,4", "recorder -1 2 3 0 []", "RecordApp: parseArg 2 /record -1,2,3,4"},
      {L"QuilloraRecorder.exe", L"/record 1,2,3,4 fail.mp4", "recorder 1 2 3 4 [fail.mp4]",
       "RecordApp: exit with NOT OK !!! pid:"},
      {L"QuilloraRecorder.exe", L"/cmd:default_ext", "command 43394334 [/cmd:default_ext]", "RecordApp: go Command pid:"},
      {L"QuilloraRecorder.exe", L"clip.mp4", "", "RecordApp: exit Broken pid:"},
      {L"QuilloraRecorder.exe", L"", "", "RecordApp: exit Broken pid:"},
  };
  for (const CallCase& c : cases) {
    DeleteFileW((folder_ + L"stub.log").c_str());
    const uint32_t from = ring.next();
    EXPECT_EQ(run(c.program, c.arguments), 0) << narrow(c.arguments);
    EXPECT_EQ(firstLine(), c.call) << narrow(c.arguments);
    const std::vector<HeldRing::Entry> traces = ring.since(from);
    EXPECT_TRUE(contains(traces, c.trace)) << narrow(c.arguments) << " lacks " << c.trace;
    EXPECT_TRUE(contains(traces, "InitInstance pid:")) << narrow(c.arguments);
    EXPECT_TRUE(contains(traces, "ExitInstance pid:")) << narrow(c.arguments);
    if (*c.call) EXPECT_NE(log().find("query 1 = c05110b"), std::string::npos) << narrow(c.arguments);
  }
}

TEST_F(LauncherProcessTest, ALauncherMakesTheTracerMemoryWhenItIsMissing) {
  makeState(folder_ + L"Quillora.dll");
  ASSERT_EQ(OpenFileMappingW(FILE_MAP_READ, FALSE, L"Quillora::3::tracer"), nullptr) << "another process holds it";
  EXPECT_EQ(run(L"QuilloraReader.exe", L"a.pdf"), 0);
  // The block rounded up to whole pages; disabled 0, capacity 256, file table at 93184 for 256.
  EXPECT_NE(log().find("tracer 163840 bytes, words 0 256 93184 256\n"), std::string::npos) << log();
}

// A tracer lock that another process never gives back costs the launcher 10 s, not its run.
TEST_F(LauncherProcessTest, AHeldTracerLockDelaysTheLauncherBoundedly) {
  makeState(folder_ + L"Quillora.dll");
  HANDLE lock = CreateEventW(nullptr, FALSE, TRUE, L"Quillora::3::tracer_event");
  ASSERT_NE(lock, nullptr);
  ASSERT_EQ(WaitForSingleObject(lock, 5000), static_cast<DWORD>(WAIT_OBJECT_0));  // taken, never given back
  const DWORD start = GetTickCount();
  EXPECT_EQ(run(L"QuilloraReader.exe", L"a.pdf", 30000), 0);
  const DWORD took = GetTickCount() - start;
  SetEvent(lock);
  CloseHandle(lock);
  EXPECT_GE(took, 9000u);
  EXPECT_LT(took, 25000u);
  EXPECT_EQ(firstLine(), "reader [a.pdf]");
}

TEST_F(LauncherProcessTest, TheLibraryIsLoadedFromThePublishedPathInTheOwnFolderOnly) {
  HeldRing ring;
  DeleteFileW((folder_ + L"Quillora.dll").c_str());
  place(L"LauncherStub.dll", L"Other.dll");
  makeState(folder_ + L"Other.dll");
  EXPECT_EQ(run(L"QuilloraReader.exe", L"a.pdf"), 0);
  EXPECT_EQ(firstLine(), "reader [a.pdf]");

  // Published elsewhere: the own folder's library, with a trace.
  state_.writeText(host::state::kLibraryPath, host::state::kLibraryPathUnits, L"C:\\elsewhere\\Quillora.dll");
  place(L"LauncherStub.dll", L"Quillora.dll");
  DeleteFileW((folder_ + L"Other.dll").c_str());
  DeleteFileW((folder_ + L"stub.log").c_str());
  const uint32_t from = ring.next();
  EXPECT_EQ(run(L"QuilloraReader.exe", L"b.pdf"), 0);
  EXPECT_EQ(firstLine(), "reader [b.pdf]");
  EXPECT_TRUE(contains(ring.since(from), "ReaderApp: library path refused (C:\\elsewhere\\Quillora.dll)"));
}

TEST_F(LauncherProcessTest, AMissingLibraryOrExportEndsTheLauncherWithItsTrace) {
  HeldRing ring;
  makeState(folder_ + L"Quillora.dll");
  DeleteFileW((folder_ + L"Quillora.dll").c_str());
  uint32_t from = ring.next();
  EXPECT_EQ(run(L"QuilloraRecorder.exe", L"/record 1,2,3,4 x.mp4"), 0);
  EXPECT_TRUE(contains(ring.since(from), "RecordApp: No Dll Error! (" + narrow(folder_) + "Quillora.dll)"));

  place(L"LauncherNoExport.dll", L"Quillora.dll");
  from = ring.next();
  EXPECT_EQ(run(L"QuilloraReader.exe", L"a.pdf"), 0);
  EXPECT_TRUE(contains(ring.since(from), "ReaderApp: patched-file broken Error!"));
  EXPECT_EQ(log(), "");
}

TEST_F(LauncherProcessTest, AMissingStateMemoryStartsTheHostBesideAndWaitsForIt) {
  // Without a host program beside it the launcher ends at once.
  const DWORD start = GetTickCount();
  EXPECT_EQ(run(L"QuilloraReader.exe", L"a.pdf"), 0);
  EXPECT_LT(GetTickCount() - start, 5000u);
  EXPECT_EQ(log(), "");

  place(L"LauncherStubHost.exe", L"Quillora.exe");
  EXPECT_EQ(run(L"QuilloraReader.exe", L"a.pdf"), 0);
  // The host started without arguments, then the library it published ran.
  EXPECT_EQ(log().substr(0, log().find("query")),
            "host started [\"" + narrow(folder_) + "Quillora.exe\"]\nreader [a.pdf]\nalias [Quillora]\nicon []\n");
  // The stand-in host keeps its memory a few seconds; the next test needs it gone.
  EXPECT_TRUE(quillora::testsupport::awaitTrue(
      [] {
        HANDLE mapping = OpenFileMappingW(FILE_MAP_READ, FALSE, L"Quillora::3::state");
        if (mapping) CloseHandle(mapping);
        return mapping == nullptr;
      },
      std::chrono::milliseconds(10000)));
}

// A host that never makes its memory: the launcher gives up after 30 s with a trace.
TEST_F(LauncherProcessTest, AHostThatNeverComesUpIsWaitedForAtMost30Seconds) {
  HeldRing ring;
  place(L"LauncherStubHost.exe", L"Quillora.exe");
  CloseHandle(CreateFileW((folder_ + L"hung").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  const uint32_t from = ring.next();
  const DWORD start = GetTickCount();
  EXPECT_EQ(run(L"QuilloraRecorder.exe", L"/record 1,2,3,4 x.mp4", 60000), 0);
  const DWORD took = GetTickCount() - start;
  DeleteFileW((folder_ + L"hung").c_str());
  EXPECT_GE(took, 29000u);
  EXPECT_LT(took, 45000u);
  EXPECT_TRUE(contains(ring.since(from), "RecordApp: no state memory after 30000 ms"));
  EXPECT_EQ(log().find("recorder"), std::string::npos);
  Sleep(500);  // the stand-in host sees its file gone and ends
}

// The crash text goes into the state memory, then the host beside the launcher runs as
// the reporter and the call returns once it has ended.
TEST_F(LauncherProcessTest, ACrashTextRunsTheReporterBesideTheLauncher) {
  makeState(folder_ + L"Quillora.dll");
  place(L"LauncherStubHost.exe", L"Quillora.exe");
  LauncherHost host(LauncherKind::kRecorder, folder_);
  ASSERT_EQ(host.attachStateMemory(), 1);
  EXPECT_EQ(host.query(29, L"crash at 0x1234"), 1);
  EXPECT_EQ(std::wstring(state_.text(host::state::kCrashText)), L"crash at 0x1234");
  EXPECT_EQ(log(), "host started [ /report]\n");
}

TEST_F(LauncherProcessTest, TheReaderReadsItsBrandingBesideItElseInTheDocumentsFolder) {
  makeState(folder_ + L"Quillora.dll");
  {
    std::ofstream ini((folder_ + L"Quillora.ini").c_str(), std::ios::binary);
    ini << "\xEF\xBB\xBFREADER_ICON_IMAGE=r.png\r\n[ALIAS]\r\nQuillora=Caf\xC3\xA9\r\nQuillora=Later\r\n";
  }
  EXPECT_EQ(run(L"QuilloraReader.exe", L"a.pdf"), 0);
  EXPECT_NE(log().find("alias [Caf\xC3\xA9]\nicon [" + narrow(folder_) + "r.png]\n"), std::string::npos) << log();

  // None beside it: Documents\Quillora3\cfg, in the ANSI code page without a mark.
  DeleteFileW((folder_ + L"Quillora.ini").c_str());
  DeleteFileW((folder_ + L"stub.log").c_str());
  wchar_t documents[MAX_PATH];
  ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, 0, documents), S_OK);
  const std::wstring cfg = std::wstring(documents) + L"\\Quillora3\\cfg";
  CreateDirectoryW((std::wstring(documents) + L"\\Quillora3").c_str(), nullptr);
  CreateDirectoryW(cfg.c_str(), nullptr);
  {
    std::ofstream ini((cfg + L"\\Quillora.ini").c_str(), std::ios::binary);
    ini << "READER_ICON_IMAGE=pic\\r.png\n[alias]\nQuillora=Caf\xE9\n";  // é in code page 1252
  }
  EXPECT_EQ(run(L"QuilloraReader.exe", L"a.pdf"), 0);
  DeleteFileW((cfg + L"\\Quillora.ini").c_str());
  EXPECT_NE(log().find("alias [Caf\xC3\xA9]\nicon [" + narrow(cfg) + "\\pic\\r.png]\n"), std::string::npos) << log();
}

// The board's advice window, played by the test: the texts of the advice records sent to
// it (four 32-bit fields, then the text).
class AdviceCatcher {
 public:
  AdviceCatcher() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &AdviceCatcher::proc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"QuilloraTestAdvice";
    RegisterClassW(&windowClass);
    window = CreateWindowW(L"QuilloraTestAdvice", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~AdviceCatcher() { DestroyWindow(window); }
  HWND window = nullptr;
  std::vector<std::wstring> texts;

 private:
  static LRESULT CALLBACK proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<AdviceCatcher*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_COPYDATA && self) {
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      if (data->dwData == host::kAdviceRecord && data->cbData >= 18) {
        self->texts.emplace_back(reinterpret_cast<const wchar_t*>(static_cast<const uint8_t*>(data->lpData) + 16));
      }
      return 1;
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }
};

// The real library's recorder mode asks the host for its record first: with none for its
// process it says so in the trace, shows nothing, and the launcher ends. (The reader runs
// for real: launchers/reader/ReaderProcess_test.)
TEST_F(LauncherProcessTest, TheRecorderModeWithoutARecordEndsAtOnce) {
  place(L"..\\..\\main\\Quillora.dll", L"Quillora.dll");
  makeState(folder_ + L"Quillora.dll");
  AdviceCatcher advice;
  ASSERT_NE(advice.window, nullptr);
  state_.setWindow(host::state::kAdviceWindow, advice.window);
  HeldRing ring;
  const uint32_t from = ring.next();
  std::wstring commandLine = L"\"" + folder_ + L"QuilloraRecorder.exe\" /record 1,2,3,4 x.mp4";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder_.c_str(),
                             &startup, &process));
  CloseHandle(process.hThread);
  const std::string pid = std::to_string(process.dwProcessId);
  EXPECT_EQ(host::testsupport::awaitExit(process.hProcess, 30000), 0);
  EXPECT_TRUE(advice.texts.empty());
  EXPECT_TRUE(contains(ring.since(from), "Recorder: " + pid + "] get args error"));
}

}  // namespace
}  // namespace launcher
