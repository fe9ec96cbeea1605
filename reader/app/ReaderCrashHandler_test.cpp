// The reader's crash handler (the modes' shared one with the reader's names): in this process for the codes it reports and passes on,
// in a second process of this program for the faults that end the process.
#include "reader/app/ReaderCrashSetup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform_windows/host/TestHost.h"
#include "reader/app/ReaderTestSupport.h"

namespace reader {
namespace {

TEST(ReaderCrashText, HasTheCodeTheAddressesAndTheRegisters) {
  const quillora::modecrash::ModeCrashFacts facts = {0xC0000005, 0x400000, 0x6A001000, 0x6A001234,
                                                     {1, 2, 3, 4, 5, 6, 0xFF, 0x12FF00}};
  EXPECT_EQ(quillora::modecrash::modeCrashText(readerCrashSetup({}).title, facts).toUtf8(),
            "Quillora Reader - Exception code:c0000005 AfxWinMain:400000( +0x69c01234) Quillora3:6a001000( +0x234) "
            "eip:6a001234\r\neax:1 ebx:2 ecx:3 edx:4 edi:5 esi:6 ebp:ff esp:12ff00");
}

LONG handle(uint32_t code) {
  EXCEPTION_RECORD record = {};
  record.ExceptionCode = code;
  CONTEXT context = {};
  EXCEPTION_POINTERS pointers = {&record, &context};
  return quillora::modecrash::modeCrashHandler(&pointers);
}

// Codes outside its family go on untouched; a delay-load failure (0xC06D007E, above 0x500
// in its low bits) is reported once and passed on, however often it comes.
TEST(ReaderCrashHandler, ReportsADelayLoadFailureOnceAndPassesItOn) {
  host::TestHost host;
  quillora::modecrash::ModeCrashSetup setup;
  setup.host = &host;
  quillora::modecrash::installModeCrashHandler(readerCrashSetup(setup));
  for (const uint32_t code : {0xE06D7363u, 0x80000003u, 0x40010006u, 0xC1000005u, 0xBFFFFFFFu}) {
    EXPECT_EQ(handle(code), EXCEPTION_CONTINUE_SEARCH) << std::hex << code;
  }
  EXPECT_TRUE(host.calls().empty());
  EXPECT_EQ(handle(0xC06D007E), EXCEPTION_CONTINUE_SEARCH);
  EXPECT_EQ(handle(0xC06D007E), EXCEPTION_CONTINUE_SEARCH);
  ASSERT_EQ(host.calls().size(), 1u);
  EXPECT_EQ(host.calls()[0].rfind("query 29 \"Quillora Reader - Exception code:c06d007e ", 0), 0u) << host.calls()[0];
  quillora::modecrash::removeModeCrashHandler();
}

// Writes the crash text it is handed into a file, as the launcher keeps it.
class FileHost : public host::TestHost {
 public:
  explicit FileHost(std::wstring path) : path_(std::move(path)) {}
  INT_PTR query(int32_t code, ...) override {
    if (code != 29) return 0;
    va_list args;
    va_start(args, code);
    const std::string text = CString(va_arg(args, const wchar_t*)).toUtf8();
    va_end(args);
    write("text " + text + "\n");
    return 1;
  }
  void write(const std::string& line) {
    if (FILE* file = _wfopen(path_.c_str(), L"ab")) {
      std::fwrite(line.data(), 1, line.size(), file);
      std::fclose(file);
    }
  }

 private:
  std::wstring path_;
};

const char kCrashSwitch[] = "--crash";

DWORD WINAPI fault(void*) {
  *static_cast<volatile int*>(nullptr) = 1;
  return 0;
}

// The second process: an access violation on a thread of its own, with the handler set
// up; with dump folders, the crash dump is on.
int crashingProcess(const std::wstring& log, const std::wstring& program, const std::wstring& work) {
  static FileHost host(log);
  quillora::modecrash::ModeCrashSetup setup;
  setup.host = &host;
  setup.dumpEnabled = !program.empty();
  setup.programFolder = program;
  setup.workFolder = work;
  quillora::modecrash::installModeCrashHandler(readerCrashSetup(setup));
  // A fault Windows raises and handles itself is none of the handler's business.
  if (!IsBadReadPtr(reinterpret_cast<void*>(1), 4)) return 3;
  host.write("alive\n");
  HANDLE thread = CreateThread(nullptr, 0, fault, nullptr, 0, nullptr);
  WaitForSingleObject(thread, INFINITE);
  return 4;
}

// procdump.exe's stand-in: records how it was started.
int actAsProcdump() {
  testsupport::writeFile(L"procdump-ran.txt", CString(GetCommandLineW()).toUtf8());
  return 0;
}

struct Crash {
  DWORD exitCode = 0;
  std::string log;
};

Crash crash(const std::wstring& folder, const std::wstring& program, const std::wstring& work) {
  const std::wstring log = folder + L"\\crash.txt";
  wchar_t exe[MAX_PATH];
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring line = L"\"" + std::wstring(exe) + L"\" --crash \"" + log + L"\" \"" + program + L"\" \"" + work + L"\"";
  STARTUPINFOW startup = {sizeof startup};
  PROCESS_INFORMATION process = {};
  Crash result;
  if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    result.log = "not started";
    return result;
  }
  if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 99);
  GetExitCodeProcess(process.hProcess, &result.exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  result.log = testsupport::readText(log);
  return result;
}

std::wstring freshFolder(const wchar_t* name) {
  const std::wstring folder = testsupport::temporaryFolder() + name + L" " + std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW(folder.c_str(), nullptr);
  return folder;
}

void removeFolder(const std::wstring& folder) {
  for (const wchar_t* name : {L"\\procdump.exe", L"\\procdump-ran.txt", L"\\quillora reader.trace", L"\\crash.txt"}) {
    DeleteFileW((folder + name).c_str());
  }
  RemoveDirectoryW(folder.c_str());
}

TEST(ReaderCrashHandler, AnAccessViolationEndsTheProcessAfterTheHostHasTheText) {
  const std::wstring folder = freshFolder(L"reader crash");
  const Crash result = crash(folder, L"", L"");
  removeFolder(folder);
  EXPECT_EQ(result.exitCode, 0xFFFFFFFFu);
  const std::string head = "alive\ntext Quillora Reader - Exception code:c0000005 AfxWinMain:";
  EXPECT_EQ(result.log.rfind(head, 0), 0u) << result.log;
  EXPECT_NE(result.log.find("\r\neax:"), std::string::npos) << result.log;
  EXPECT_EQ(result.log.find("text ", head.size()), std::string::npos) << "a second text: " << result.log;
}

// procdump from the program folder dumps the process; the text then heads the trace file
// in the documents folder instead of going to the host. A procdump in the documents
// folder itself is never run.
TEST(ReaderCrashHandler, WithProcdumpTheTextGoesToTheReadersTraceFile) {
  wchar_t exe[MAX_PATH];
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  for (const bool inProgramFolder : {true, false}) {
    SCOPED_TRACE(inProgramFolder ? "in the program folder" : "in the documents folder only");
    const std::wstring program = freshFolder(L"reader crash program");
    const std::wstring work = freshFolder(L"reader crash documents");
    ASSERT_TRUE(CopyFileW(exe, ((inProgramFolder ? program : work) + L"\\procdump.exe").c_str(), FALSE));
    const Crash result = crash(work, program, work);
    const std::string ran = testsupport::readText(work + L"\\procdump-ran.txt");
    const std::string trace = testsupport::readText(work + L"\\quillora reader.trace");
    removeFolder(program);
    removeFolder(work);
    EXPECT_EQ(result.exitCode, 0xFFFFFFFFu);
    if (inProgramFolder) {
      EXPECT_NE(ran.find(" -mp QuilloraReader.exe"), std::string::npos) << ran;
      EXPECT_EQ(result.log, "alive\n");
      const std::wstring head = L"Quillora Reader - Exception code:c0000005";
      ASSERT_GE(trace.size(), head.size() * 2);
      EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(trace.data()), head.size()), head);
    } else {
      EXPECT_TRUE(ran.empty()) << ran;
      EXPECT_TRUE(trace.empty());
      EXPECT_EQ(result.log.rfind("alive\ntext Quillora Reader - Exception code:c0000005", 0), 0u) << result.log;
    }
  }
}

}  // namespace
}  // namespace reader

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "-mp") == 0) return reader::actAsProcdump();
  if (argc > 4 && std::strcmp(argv[1], reader::kCrashSwitch) == 0) {
    const auto wide = [](const char* text) { return CString::fromUtf8(text).toWide(); };
    return reader::crashingProcess(wide(argv[2]), wide(argv[3]), wide(argv[4]));
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
