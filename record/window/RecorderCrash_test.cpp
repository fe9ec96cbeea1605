// The crash handler in child processes: this program, started with "--crash", installs it
// and raises the exceptions of its script; started with "-mp" it stands in for
// procdump.exe and notes how it was started.
#include "record/window/xRecorder.h"

#include <gtest/gtest.h>

#include <shellapi.h>

#include <cstring>
#include <cwchar>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform_windows/host/TestHost.h"

namespace quillora::record {
namespace {

// Tests the crash handler by letting a copy of this program crash, since a fault that ends the
// process would take the test run with it. The parent prepares two folders, starts a child with a
// script of exceptions and judges it by its exit code and the files it leaves. In the child,
// main() goes to crash(), which installs the handler in front of a filter that continues chosen
// codes. When the handler starts procdump.exe, that is again this program, and it writes down its
// arguments.
constexpr DWORD kContinued = 0xC0000600;  // low 24 bits above 0x500: the process goes on
// Starts with E and not C, so it lies outside the range the handler deals with.
constexpr DWORD kOutsideFamily = 0xE0000001;

std::string readFile(const std::wstring& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  std::stringstream text;
  // A missing file gives an empty string, which the tests read as no reports.
  text << in.rdbuf();
  return text.str();
}

std::wstring exePath() {
  wchar_t exe[MAX_PATH];
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  return exe;
}

// Appends every crash text as one line where the parent reads them.
class TextKeepingHost : public host::TestHost {
 public:
  explicit TextKeepingHost(std::wstring file) : file_(std::move(file)) {}
  INT_PTR query(int32_t code, ...) override {
    // Only query 29 carries a text; for other codes the arguments are left unread.
    if (code != 29) return 0;
    va_list args;
    va_start(args, code);
    const wchar_t* text = va_arg(args, const wchar_t*);
    va_end(args);
    // Appends, so a second report would show. The stream is closed before the handler gets control
    // back, so the text is in the file even if the process ends right after.
    std::ofstream out(file_.c_str(), std::ios::binary | std::ios::app);
    out << CString(text).toUtf8() << "\n";
    return 1;
  }

 private:
  std::wstring file_;
};

int actAsProcdump() {
  int count = 0;
  wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
  // The relative name puts the file in the current folder, which shows that the handler made the
  // documents folder current before the start.
  std::ofstream out("procdump-ran.txt", std::ios::binary);
  for (int i = 1; i < count; ++i) out << "arg " << CString(args[i]).toUtf8() << "\n";
  LocalFree(args);
  return 0;
}

// Stands behind the handler: continues what it passes on, as a caller's handler would.
LONG WINAPI continueFilter(EXCEPTION_POINTERS* pointers) {
  const DWORD code = pointers->ExceptionRecord->ExceptionCode;
  // An access violation must not be continued: the same write would run and fault again without
  // end.
  return code == kContinued || code == kOutsideFamily ? EXCEPTION_CONTINUE_EXECUTION : EXCEPTION_CONTINUE_SEARCH;
}

// script: "c" raises kContinued, "e" kOutsideFamily, "a" an access violation.
int crash(const wchar_t* programFolder, const wchar_t* documents, bool dumpEnabled, const wchar_t* script) {
  // Static, because the handler keeps the pointer and stays installed after this function returns.
  static TextKeepingHost host(std::wstring(documents) + L"\\crash.txt");
  // Must come before the install, which puts the handler in front of whatever filter it finds.
  SetUnhandledExceptionFilter(continueFilter);
  modecrash::ModeCrashSetup setup;
  setup.host = &host;
  // A fixed value, so the expected text can contain "AfxWinMain:400000".
  setup.hostBase = 0x400000;
  setup.exportAddress = reinterpret_cast<const void*>(&crash);
  setup.dumpEnabled = dumpEnabled;
  setup.programFolder = programFolder;
  setup.workFolder = documents;
  modecrash::installModeCrashHandler(recorderCrashSetup(setup));
  for (const wchar_t* step = script; *step; ++step) {
    // Flags of 0 make the exception continuable, so the loop can go on to the next step.
    if (*step == L'c') RaiseException(kContinued, 0, 0, nullptr);
    if (*step == L'e') RaiseException(kOutsideFamily, 0, 0, nullptr);
    if (*step == L'a') {
      // Volatile keeps the compiler from dropping the write through null.
      volatile int* nowhere = nullptr;
      *nowhere = 1;
    }
  }
  // Becomes the child's exit code and shows that it got through its whole script.
  return 7;
}

struct Folders {
  std::wstring program;
  std::wstring documents;
};

Folders freshFolders(const wchar_t* name) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  // The spaces in the name also put the quoting of paths to the test.
  const std::wstring root =
      std::wstring(temp) + L"recorder crash " + name + L" " + std::to_wstring(GetCurrentProcessId());
  Folders f{root + L"\\program", root + L"\\documents"};
  CreateDirectoryW(root.c_str(), nullptr);
  for (const std::wstring& d : {f.program, f.documents}) {
    CreateDirectoryW(d.c_str(), nullptr);
    // Process ids are reused, and crash.txt is appended to, so leftovers of an earlier run would
    // count as reports.
    for (const wchar_t* file :
         {L"\\procdump.exe", L"\\procdump-ran.txt", L"\\crash.txt", L"\\quillora recorder.trace"}) {
      DeleteFileW((d + file).c_str());
    }
  }
  return f;
}

DWORD runChild(const Folders& f, bool dumpEnabled, const wchar_t* script) {
  std::wstring line = L"\"" + exePath() + L"\" --crash \"" + f.program + L"\" \"" + f.documents + L"\" " +
                      (dumpEnabled ? L"1 " : L"0 ") + script;
  // CreateProcessW may change the command line it is given, so it needs a writable buffer with its
  // own terminator.
  std::vector<wchar_t> writable(line.begin(), line.end());
  writable.push_back(0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, writable.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    // A value no row expects, so a child that did not start fails the comparison.
    return 0x12345678;
  }
  // If the child is still running after 60 seconds, the exit code read below is 259, which no row
  // expects either.
  WaitForSingleObject(process.hProcess, 60000);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return code;
}

bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
  }
  return out;
}

TEST(RecorderCrashTest, OneTextPerProcessAndTheEndByTheCodesLowBits) {
  struct Row {
    const wchar_t* script;
    DWORD exitCode;
    std::vector<std::string> textStarts;  // one per report
  };
  // The low 24 bits of c0000005 are 5, at most 0x500, so the process ends with -1. Those of
  // c0000600 are 0x600, so it goes on.
  const Row rows[] = {
      {L"a", 0xFFFFFFFFu, {"Quillora Recorder - Exception code:c0000005 AfxWinMain:400000( +0x"}},
      // The first fault goes on and is reported; the second ends the process unreported.
      {L"ca", 0xFFFFFFFFu, {"Quillora Recorder - Exception code:c0000600 AfxWinMain:400000( +0x"}},
      {L"e", 7, {}},  // outside the family: passed on untouched
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(CString(row.script).toUtf8());
    const Folders f = freshFolders(row.script);
    EXPECT_EQ(runChild(f, false, row.script), row.exitCode);
    const std::vector<std::string> reports = lines(readFile(f.documents + L"\\crash.txt"));
    // Two lines make one report. The assert stops the test before the loop could index past the
    // end.
    ASSERT_EQ(reports.size() / 2, row.textStarts.size());  // each text holds one line break
    for (size_t i = 0; i < row.textStarts.size(); ++i) {
      // Searching backwards from position 0 can match only there, so this tests for a prefix.
      EXPECT_EQ(reports[2 * i].rfind(row.textStarts[i], 0), 0u) << reports[2 * i];
      EXPECT_EQ(reports[2 * i + 1].rfind("eax:", 0), 0u) << reports[2 * i + 1];
    }
  }
}

TEST(RecorderCrashTest, ProcdumpRunsOnlyWhenEnabledAndOnlyFromTheProgramFolder) {
  struct Row {
    const wchar_t* name;
    bool inProgramFolder;
    bool enabled;
    bool runs;
  };
  const Row rows[] = {
      {L"documents", false, true, false},
      {L"program off", true, false, false},
      {L"program on", true, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(CString(row.name).toUtf8());
    const Folders f = freshFolders(row.name);
    const std::wstring where = row.inProgramFolder ? f.program : f.documents;
    ASSERT_TRUE(CopyFileW(exePath().c_str(), (where + L"\\procdump.exe").c_str(), FALSE));
    EXPECT_EQ(runChild(f, row.enabled, L"a"), 0xFFFFFFFFu);
    const std::wstring ran = f.documents + L"\\procdump-ran.txt";  // written in the current folder
    if (row.runs) {
      EXPECT_EQ(readFile(ran), "arg -mp\narg QuilloraRecorder.exe\n");
      EXPECT_NE(readFile(f.documents + L"\\quillora recorder.trace").size(), 0u);
      // The text goes either to the trace file or to the host, not to both.
      EXPECT_FALSE(exists(f.documents + L"\\crash.txt"));
    } else {
      EXPECT_FALSE(exists(ran));
      EXPECT_TRUE(exists(f.documents + L"\\crash.txt"));
    }
  }
}

}  // namespace
}  // namespace quillora::record

int main(int argc, char** argv) {
  // These checks come before the test framework starts; otherwise a child would run the tests
  // itself and start children of its own.
  if (argc > 1 && std::strcmp(argv[1], "-mp") == 0) return quillora::record::actAsProcdump();
  if (argc > 5 && std::strcmp(argv[1], "--crash") == 0) {
    int count = 0;
    // The paths are taken again from the wide command line, because argv may not hold every
    // character of a folder name.
    wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
    return quillora::record::crash(args[2], args[3], std::wcscmp(args[4], L"1") == 0, args[5]);
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
