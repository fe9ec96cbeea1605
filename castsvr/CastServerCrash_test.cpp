// The crash handler in a child process: this program, started with "--crash", installs
// it and faults; started with "-mp" it stands in for procdump.exe and notes how it was
// started.
#include "castsvr/CastServerCrash.h"

#include <gtest/gtest.h>

#include <shellapi.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "platform_windows/host/TestHost.h"

namespace castsvr {
namespace {

// A missing file reads as an empty string. Binary mode keeps the \r\n that a test looks for.
std::string readFile(const std::wstring& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::wstring exePath() {
  wchar_t exe[MAX_PATH];
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  return exe;
}

// Keeps the crash text where the parent reads it.
class TextKeepingHost : public host::TestHost {
 public:
  explicit TextKeepingHost(std::wstring file) : file_(std::move(file)) {}
  // Code 29 carries one wide string as its variable argument. Other codes, the reference query 30
  // among them, get 0, so the text shows AfxWinMain:0.
  INT_PTR query(int32_t code, ...) override {
    if (code == 29) {
      va_list args;
      va_start(args, code);
      const wchar_t* text = va_arg(args, const wchar_t*);
      va_end(args);
      std::ofstream out(file_.c_str(), std::ios::binary);
      out << CString(text).toUtf8();
      return 1;
    }
    return 0;
  }

 private:
  std::wstring file_;
};

// Writes to a relative path on purpose: where the file lands shows which current folder the crash
// handler passed on. Argument 0, the program path, is skipped because it differs between runs.
int actAsProcdump() {
  int count = 0;
  wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
  std::ofstream out("procdump-ran.txt", std::ios::binary);
  for (int i = 1; i < count; ++i) out << "arg " << CString(args[i]).toUtf8() << "\n";
  LocalFree(args);
  return 0;
}

int crash(const wchar_t* programFolder, const wchar_t* documents) {
  // Static, because the handler keeps the pointer until the process ends.
  static TextKeepingHost host(std::wstring(documents) + L"\\crash.txt");
  installCastServerCrashHandler(&host, CrashPlaces{CString(programFolder), CString(documents)});
  // Volatile keeps the compiler from dropping the write that has to fault. If the process survived
  // it, exit code 0 would fail the parent's check.
  volatile int* nowhere = nullptr;
  *nowhere = 1;
  return 0;
}

struct Folders {
  std::wstring program;
  std::wstring documents;
};

// Makes the two folders for one case, with the process id in the name to keep parallel runs apart.
// Files left by an earlier run with the same id are deleted, or the existence checks could pass on
// old results. The spaces in the name also exercise the quoting of paths.
Folders freshFolders(const wchar_t* name) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring root = std::wstring(temp) + L"castsvr crash " + name + L" " + std::to_wstring(GetCurrentProcessId());
  Folders f{root + L"\\program", root + L"\\documents"};
  CreateDirectoryW(root.c_str(), nullptr);
  for (const std::wstring& d : {f.program, f.documents}) {
    CreateDirectoryW(d.c_str(), nullptr);
    for (const wchar_t* file : {L"\\procdump.exe", L"\\procdump-ran.txt", L"\\crash.txt", L"\\quillora castsvr.trace"}) {
      DeleteFileW((d + file).c_str());
    }
  }
  return f;
}

// Runs this program with "--crash"; its exit code.
DWORD runCrashingChild(const Folders& f) {
  // Each path is quoted because the folder names contain spaces; unquoted, they would split into
  // more arguments.
  std::wstring line = L"\"" + exePath() + L"\" --crash \"" + f.program + L"\" \"" + f.documents + L"\"";
  std::vector<wchar_t> writable(line.begin(), line.end());
  writable.push_back(0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, writable.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    // Differs from the expected 0xFFFFFFFF, so a child that did not start fails the test.
    return 0x12345678;
  }
  // After a minute the wait gives up; a child still running then reports STILL_ACTIVE (259), which
  // fails the comparison too.
  WaitForSingleObject(process.hProcess, 60000);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return code;
}

bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

TEST(CastServerCrashTest, AnAccessViolationEndsTheProcessWithMinus1AndHandsTheHostItsText) {
  const Folders f = freshFolders(L"plain");
  EXPECT_EQ(runCrashingChild(f), 0xFFFFFFFFu);
  const std::string text = readFile(f.documents + L"\\crash.txt");
  // Searching backwards from position 0 can match only at the start, so this is a starts-with
  // check.
  EXPECT_EQ(text.rfind("Quillora CastSvr - Exception code:c0000005 AfxWinMain:", 0), 0u) << text;
  EXPECT_NE(text.find("\r\neax:"), std::string::npos) << text;
}

TEST(CastServerCrashTest, ProcdumpRunsFromTheProgramFolderOnlyNeverFromDocuments) {
  struct Case {
    const wchar_t* name;
    bool inProgramFolder;
  };
  for (const Case& c : {Case{L"documents", false}, Case{L"program", true}}) {
    SCOPED_TRACE(CString(c.name).toUtf8());
    const Folders f = freshFolders(c.name);
    const std::wstring where = c.inProgramFolder ? f.program : f.documents;
    // The copy of this test program acts as procdump, since its first argument is then -mp.
    ASSERT_TRUE(CopyFileW(exePath().c_str(), (where + L"\\procdump.exe").c_str(), FALSE));
    EXPECT_EQ(runCrashingChild(f), 0xFFFFFFFFu);
    const std::wstring ran = f.documents + L"\\procdump-ran.txt";  // written in the current folder
    if (c.inProgramFolder) {
      EXPECT_EQ(readFile(ran), "arg -mp\narg QuilloraCast.exe\n");
      EXPECT_TRUE(exists(f.documents + L"\\quillora castsvr.trace"));
      // The text goes to one place: once the trace file is written, the host is not handed it.
      EXPECT_FALSE(exists(f.documents + L"\\crash.txt"));
    } else {
      EXPECT_FALSE(exists(ran));
      EXPECT_TRUE(exists(f.documents + L"\\crash.txt"));
    }
  }
}

}  // namespace
}  // namespace castsvr

int main(int argc, char** argv) {
  // Both child roles are chosen before GoogleTest starts, so a child runs no tests and cannot
  // start further children.
  if (argc > 1 && std::strcmp(argv[1], "-mp") == 0) return castsvr::actAsProcdump();
  if (argc > 3 && std::strcmp(argv[1], "--crash") == 0) {
    int count = 0;
    // Parsed again from the wide command line, because the narrow argv can lose characters of the
    // folder names.
    wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
    return castsvr::crash(args[2], args[3]);
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
