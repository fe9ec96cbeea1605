/*
 * Checks the crash text's format, the filter's choice of codes, and whole crashes in a second
 * process. A code that ends the process would take the test runner with it, so the program starts
 * itself again with a switch, and runTestProgram leads that copy to crashingProcess before gtest
 * is set up. The copy reports through a file that FileHost appends to and crashAndRead reads back
 * together with the exit code. For the dump test the same program is also copied as procdump.exe
 * and recognised by its "-mp" argument.
 */
#include "main/crash/CrashHandler.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "main/crash/FakeProcdumpTestSupport.h"
#include "main/host/HostCalls.h"
#include "main/process/BoardThreads.h"
#include "platform_windows/base/ScopedHandle.h"
#include "platform_windows/host/HostCodes.h"
#include "platform_windows/host/TestHost.h"

namespace main {
namespace {

using platform_windows::ScopedHandle;

const char kCrashSwitch[] = "--crash";

TEST(CrashText, HasTheThreadTheCodeTheAddressesAndTheRegisters) {
  const CrashFacts facts = {L"adv", 0xC0000005, 0x400000, 0x6A001000, 0x6A001234, {1, 2, 3, 4, 5, 6, 0xFF, 0x12FF00}};
  // 0x6A001234 - 0x400000 is 0x69C01234, and 0x6A001234 - 0x6A001000 is 0x234. Values print in
  // lower case without leading zeros.
  EXPECT_EQ(crashText(facts).toUtf8(),
            "Quillora Main(adv) - Exception code:c0000005 AfxWinMain:400000( +0x69c01234) Quillora3:6a001000( +0x234) "
            "eip:6a001234\r\neax:1 ebx:2 ecx:3 edx:4 edi:5 esi:6 ebp:ff esp:12ff00");
}

// Calls the filter directly, with no real exception; the zeroed context only supplies registers
// for the text.
LONG filterWith(uint32_t code) {
  EXCEPTION_RECORD record = {};
  record.ExceptionCode = code;
  CONTEXT context = {};
  EXCEPTION_POINTERS pointers = {&record, &context};
  return boardCrashFilter(&pointers);
}

// Codes the filter leaves alone, then one of the family it reports that does not end
// the process: reported once, however often it comes. (The codes up to 0x500 end the
// process: the second-process test below.)
TEST(CrashFilter, ReportsTheFamilyItHandlesOnceAndLeavesTheRest) {
  host::TestHost host;
  setHost(&host);
  // The text names its thread by id; without this entry it would say "hook" instead of "main".
  boardThreads().ui.store(GetCurrentThreadId());
  // 0xC0000602 is the one here with the 0xC0 top byte, and is left alone by its own check; the
  // others fail the family test.
  for (const uint32_t code : {0xE06D7363u, 0xC0000602u, 0x80000003u, 0x40010006u}) {
    EXPECT_EQ(filterWith(code), EXCEPTION_CONTINUE_SEARCH) << std::hex << code;
  }
  EXPECT_TRUE(host.calls().empty());
  // 0x909 lies above 0x500, so the process lives on. The first call sends the text; the second
  // finds it sent and done, and returns without sleeping. The flags are never reset, so another
  // test in this process could not get a text.
  EXPECT_EQ(filterWith(0xC0000909), EXCEPTION_CONTINUE_SEARCH);
  EXPECT_EQ(filterWith(0xC0000909), EXCEPTION_CONTINUE_SEARCH);
  ASSERT_EQ(host.calls().size(), 1u);
  EXPECT_EQ(host.calls()[0].rfind("query 29 \"Quillora Main(main) - Exception code:c0000909 ", 0), 0u)
      << host.calls()[0];
  boardThreads().ui.store(0);
  // The host is a local of this test and must be detached before it is destroyed.
  setHost(nullptr);
}

// Writes each crash text it is handed into a file, as the host keeps it for its reporter.
class FileHost : public host::TestHost {
 public:
  // Keeps the pointer, not a copy: the path must outlive the host. Here it is a program argument.
  explicit FileHost(const char* path) : path_(path) {}
  INT_PTR query(int32_t code, ...) override {
    if (code != host::kQueryCrashText) return 0;
    va_list args;
    // The text is the first argument after the code, passed as a wide string pointer.
    va_start(args, code);
    const std::string text = CString(va_arg(args, const wchar_t*)).toUtf8();
    va_end(args);
    write("text " + text + "\n");
    return 1;
  }
  void write(const std::string& line) {
    // Opened and closed for each line, so that what was written is in the file when the process is
    // terminated. Binary mode keeps the text's "\r\n" as it is.
    if (FILE* file = std::fopen(path_, "ab")) {
      std::fwrite(line.data(), 1, line.size(), file);
      std::fclose(file);
    }
  }

 private:
  const char* path_;
};

DWORD WINAPI fault(void* event) {
  // Holds both threads until the event is set, so that they fault close together. The write behind
  // it is volatile so that the compiler keeps it.
  WaitForSingleObject(event, INFINITE);
  *static_cast<volatile int*>(nullptr) = 1;
  return 0;
}

// The second process: survives an exception Windows handles itself, then two threads
// fault at once. With folders, the crash dump is enabled.
int crashingProcess(const char* path, const char* programFolder, const char* workFolder) {
  static FileHost host(path);
  setHost(&host);
  // Only this thread is registered; the two faulting threads are not, so their text carries the
  // fallback name "hook".
  boardThreads().ui.store(GetCurrentThreadId());
  static CrashDumpPlan plan;
  if (programFolder) plan = {true, CString(programFolder), CString(workFolder), CString(L"Quillora.exe")};
  installCrashHandler(&plan);
  // IsBadReadPtr raises an access violation and handles it itself. If the filter saw it, the
  // process would end here and "alive" would never be written.
  if (!IsBadReadPtr(reinterpret_cast<void*>(1), 4)) return 3;
  host.write("alive\n");
  // Manual reset: one SetEvent releases both threads.
  ScopedHandle go(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  ScopedHandle first(CreateThread(nullptr, 0, fault, go.get(), 0, nullptr));
  ScopedHandle second(CreateThread(nullptr, 0, fault, go.get(), 0, nullptr));
  SetEvent(go.get());
  // The process is expected to end inside the filter during these waits; exit code 4 means that it
  // survived.
  WaitForSingleObject(first.get(), INFINITE);
  WaitForSingleObject(second.get(), INFINITE);
  return 4;
}

// Runs the crashing process; what it handed its host.
std::string crashAndRead(const std::wstring& extra, DWORD* exitCode) {
  char file[MAX_PATH];
  // The process id keeps test programs running side by side apart. A leftover file has to go
  // first, because FileHost appends.
  std::snprintf(file, sizeof file, "crash_%lu.txt", GetCurrentProcessId());
  std::remove(file);
  wchar_t exe[MAX_PATH];
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  // The program path is quoted because it may hold spaces; extra brings its own quotes.
  // CreateProcessW may write into the command line, so it needs a modifiable string.
  std::wstring command = L"\"" + std::wstring(exe) + L"\" --crash " + std::wstring(file, file + std::strlen(file)) + extra;
  STARTUPINFOW startup = {sizeof startup};
  PROCESS_INFORMATION process = {};
  *exitCode = 0;
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return "not started";
  }
  ScopedHandle thread(process.hThread);
  ScopedHandle handle(process.hProcess);
  const DWORD waited = WaitForSingleObject(handle.get(), 60000);
  // A copy that hangs for 60 seconds is ended with 99, which fails the exit code check instead of
  // blocking the run.
  if (waited != WAIT_OBJECT_0) TerminateProcess(handle.get(), 99);
  GetExitCodeProcess(handle.get(), exitCode);
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // Closed before the removal, since Windows does not delete a file that is still open this way.
  in.close();
  std::remove(file);
  return text.str();
}

TEST(CrashFilter, AFaultOnABoardThreadReportsOneTextAndEndsTheProcess) {
  DWORD exitCode = 0;
  const std::string written = crashAndRead(L"", &exitCode);
  // The filter's -1, read back as an unsigned DWORD.
  EXPECT_EQ(exitCode, 0xFFFFFFFFu);
  const std::string head = "alive\ntext Quillora Main(hook) - Exception code:c0000005 AfxWinMain:";
  EXPECT_EQ(written.rfind(head, 0), 0u) << written;
  EXPECT_NE(written.find(" eip:"), std::string::npos) << written;
  EXPECT_NE(written.find("\r\neax:"), std::string::npos) << written;
  // The search starts behind the expected head, so the first text is not counted as a second one.
  EXPECT_EQ(written.find("text ", head.size()), std::string::npos) << "a second text: " << written;
}

// With the crash dump enabled: procdump from the program folder dumps the process and
// the text heads the trace file in the documents folder, not the host's report. Without
// a procdump there the crash goes on to the host as before.
TEST(CrashFilter, WithTheCrashDumpEnabledProcdumpRunsAndTheTextGoesToTheTraceFile) {
  for (const bool present : {true, false}) {
    SCOPED_TRACE(present ? "procdump present" : "procdump missing");
    const std::wstring program = testsupport::freshFolder(L"q3 crash program");
    const std::wstring work = testsupport::freshFolder(L"q3 crash documents");
    if (present) {
      ASSERT_TRUE(testsupport::placeProcdump(program));
    }
    DWORD exitCode = 0;
    const std::string written = crashAndRead(L" \"" + program + L"\" \"" + work + L"\"", &exitCode);
    EXPECT_EQ(exitCode, 0xFFFFFFFFu);
    // Both files are read before their folders are removed, and the folders go before the checks,
    // so a failed check leaves none behind.
    const std::string ran = testsupport::readFile(work + L"\\procdump-ran.txt");
    const std::string trace = testsupport::readFile(work + L"\\quillora.trace");
    testsupport::removeFolder(program);
    testsupport::removeFolder(work);
    if (present) {
      EXPECT_NE(ran.find("arg -mp\narg Quillora.exe\n"), std::string::npos) << ran;
      EXPECT_EQ(ran.find("exe ", 1), std::string::npos) << "procdump ran twice: " << ran;
      // Only the "alive" line: the host was handed no text.
      EXPECT_EQ(written, "alive\n");
      const std::wstring head = L"Quillora Main(hook) - Exception code:c0000005";
      // The trace holds UTF-16, two bytes a character; the size is checked before the bytes are
      // compared as wide characters.
      ASSERT_GE(trace.size(), head.size() * 2);
      EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(trace.data()), head.size()), head);
    } else {
      EXPECT_TRUE(ran.empty());
      EXPECT_TRUE(trace.empty());
      EXPECT_EQ(written.rfind("alive\ntext Quillora Main(hook) - Exception code:c0000005", 0), 0u) << written;
    }
  }
}

}  // namespace
}  // namespace main

int runTestProgram(int argc, char** argv) {
  // Comes first, so that a copy started as procdump neither runs the tests nor crashes.
  if (main::testsupport::startedAsProcdump(argc, argv)) return main::testsupport::actAsProcdump();
  if (argc > 2 && std::strcmp(argv[1], main::kCrashSwitch) == 0) {
    // The two folders count only together: program, switch, file and both folders make argc 5.
    return main::crashingProcess(argv[2], argc > 4 ? argv[3] : nullptr, argc > 4 ? argv[4] : nullptr);
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
