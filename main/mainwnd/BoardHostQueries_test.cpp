// The bars' host queries on the board: the remote word from the host's remote operation
// 12 (0 without a host), the branding texts through query 41, and a reader launcher that
// is not beside the program reported as not started.
#include "main/mainwnd/BoardHostQueries.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "main/host/HostCalls.h"
#include "os/AwaitTestSupport.h"
#include "platform_windows/host/TestHost.h"

namespace main {
namespace {

TEST(BoardHostQueriesTest, RemoteStateAndBrandingFromTheHost) {
  BoardHostQueries queries;
  EXPECT_EQ(queries.remoteState(), 0u);  // no host yet
  host::TestHost host;
  host.answerRemote(12, 0x40000003);
  setHost(&host);
  EXPECT_EQ(queries.remoteState(), 0x40000003u);
  EXPECT_EQ(queries.queryHostString(CString(L"none"), 8), CString(L"none"));  // the host does not know it
  setHost(nullptr);
}

TEST(BoardHostQueriesTest, AMissingReaderLauncherDoesNotStart) {
  // The test program's folder holds no QuilloraReader.exe.
  EXPECT_FALSE(BoardHostQueries::instance().launchReader(nullptr));
  EXPECT_FALSE(BoardHostQueries::instance().launchReader(L"C:\\notes\\a \"b\".pdf"));
}

TEST(BoardHostQueriesTest, TheReaderFileIsOneQuotedArgumentAndNoSwitch) {
  const std::wstring program = L"C:\\Q3\\QuilloraReader.exe";
  struct Case {
    const wchar_t* file;
    const wchar_t* command;
  };
  const Case cases[] = {
      {nullptr, L"\"C:\\Q3\\QuilloraReader.exe\""},
      {L"", L"\"C:\\Q3\\QuilloraReader.exe\""},
      {L"C:\\My Files\\a b.pdf", L"\"C:\\Q3\\QuilloraReader.exe\" \"C:\\My Files\\a b.pdf\""},
      {L"/cmd:evil x.pdf", L""},              // would read as a switch
      {L"C:\\a\" /cmd:evil \".pdf", L""},  // would end the argument
  };
  for (const Case& c : cases) {
    EXPECT_EQ(readerCommandLine(program, c.file), c.command) << (c.file ? c.file : L"(none)");
  }
}

// The test program copied beside itself as the reader writes down the arguments it got.
TEST(BoardHostQueriesTest, TheReaderGetsAPathWithBlanksAsOneArgument) {
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  const std::filesystem::path reader = std::filesystem::path(self).parent_path() / "QuilloraReader.exe";
  const std::filesystem::path seen = std::filesystem::temp_directory_path() / "reader_args.txt";
  std::error_code ignored;
  std::filesystem::remove(seen, ignored);
  ASSERT_TRUE(std::filesystem::copy_file(self, reader, std::filesystem::copy_options::overwrite_existing));
  SetEnvironmentVariableW(L"QUILLORA_READER_ARGS", seen.wstring().c_str());
  EXPECT_TRUE(launchReader(L"C:\\My Files\\a b.pdf"));
  EXPECT_TRUE(quillora::testsupport::awaitTrue([&] { return std::filesystem::exists(seen); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  std::wifstream in(seen);
  std::wstring count, first;
  std::getline(in, count);
  std::getline(in, first);
  EXPECT_EQ(count, L"2");
  EXPECT_EQ(first, L"C:\\My Files\\a b.pdf");
  EXPECT_FALSE(launchReader(L"/cmd:x")) << "refused before any process starts";
  SetEnvironmentVariableW(L"QUILLORA_READER_ARGS", nullptr);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  std::filesystem::remove(reader, ignored);
  std::filesystem::remove(seen, ignored);
}

}  // namespace
}  // namespace main

// As the reader: the arguments, their count first, one a line.
int runTestProgram(int argc, char** argv) {
  wchar_t out[MAX_PATH] = {};
  const std::wstring self(argv[0], argv[0] + std::strlen(argv[0]));
  if (self.find(L"QuilloraReader") != std::wstring::npos &&
      GetEnvironmentVariableW(L"QUILLORA_READER_ARGS", out, MAX_PATH)) {
    int count = 0;
    LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
    std::wofstream file(out);
    file << count << L"\n";
    for (int i = 1; i < count; ++i) file << args[i] << L"\n";
    LocalFree(args);
    return 0;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
