// The reader's entry on the test's thread, with the stand-in PDF library and document
// source, a recording host and scripted message boxes. The reader processes it starts
// for the rest of a command line are this program again: started with the child switch
// in its environment, it records its command line and runs the reader itself, so a
// list of paths goes down the whole chain.
#include "reader/app/ReaderEntry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "classlib/MemoryProfileStore.h"
#include "classlib/wnd/CWinApp.h"
#include "classlib/wnd/WndTestSupport.h"
#include "platform_windows/host/TestHost.h"
#include "reader/app/ReaderTestSupport.h"

namespace reader {
namespace {

using testsupport::runReader;

const wchar_t kChildLog[] = L"QUILLORA_READER_CHILD_LOG";
const char kPdf[] = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj<</Type/Catalog>>endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n";

std::string narrow(const std::wstring& text) { return CString(text.c_str()).toUtf8(); }

// Each child's process id, one a line, beside the log of command lines.
std::wstring idsOf(const std::wstring& log) { return log + L".ids"; }

void append(const std::wstring& path, const std::string& text) {
  if (FILE* file = _wfopen(path.c_str(), L"ab")) {
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
  }
}

class ReaderEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = testsupport::temporaryFolder() + L"reader entry " + std::to_wstring(GetCurrentProcessId()) + L"\\";
    CreateDirectoryW(folder_.c_str(), nullptr);
    log_ = folder_ + L"children.txt";
    SetEnvironmentVariableW(kChildLog, log_.c_str());
    parts_.host = &host_;
    parts_.profile = &profile_;
    AfxGetApp()->SetPrompts(&prompts_);
  }
  void TearDown() override {
    AfxGetApp()->SetPrompts(nullptr);
    SetEnvironmentVariableW(kChildLog, nullptr);
    endChildren();
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((folder_ + L"*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        DeleteFileW((folder_ + found.cFileName).c_str());
        RemoveDirectoryW((folder_ + found.cFileName).c_str());
      } while (FindNextFileW(search, &found));
      FindClose(search);
    }
    RemoveDirectoryW(folder_.c_str());
  }
  // The children end before their files go: a child whose file had gone would ask the
  // user in a message box and be left running after the test. One that does not end
  // is ended.
  void endChildren() {
    std::istringstream ids(testsupport::readText(idsOf(log_)));
    DWORD id = 0;
    while (ids >> id) {
      const HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, id);
      if (process == nullptr) continue;
      if (WaitForSingleObject(process, 20000) != WAIT_OBJECT_0) {
        ADD_FAILURE() << "the child reader " << id << " did not end";
        TerminateProcess(process, 1);
        WaitForSingleObject(process, 5000);
      }
      CloseHandle(process);
    }
  }
  std::wstring pdf(const wchar_t* name) {
    const std::wstring path = folder_ + name;
    EXPECT_TRUE(testsupport::writeFile(path, kPdf));
    return path;
  }
  // The children's command lines once count of them have written theirs.
  std::string children(size_t count) {
    std::string text;
    for (int waited = 0; waited < 60000; waited += 50) {
      text = testsupport::readText(log_);
      size_t lines = 0;
      for (const char ch : text) lines += ch == '\n';
      if (lines >= count) break;
      Sleep(50);
    }
    return text;
  }
  int run(const std::wstring& commandLine, const std::function<void(HWND)>& drive, DWORD limitMs = 20000) {
    return runReader([&] { return xReader(commandLine.c_str(), parts_); }, drive, limitMs);
  }

  std::wstring folder_;
  std::wstring log_;
  host::TestHost host_;
  MemoryProfileStore store_;
  CProfile profile_{&store_};
  ReaderEntryParts parts_;
  ::testsupport::ScriptedPrompts prompts_;
};

std::wstring titleOf(HWND hwnd) {
  wchar_t text[256] = {};
  GetWindowTextW(hwnd, text, 256);
  return text;
}

bool childShown(HWND frame, int id) { return (GetWindowLongW(GetDlgItem(frame, id), GWL_STYLE) & WS_VISIBLE) != 0; }

TEST_F(ReaderEntryTest, AnEmptyOrBlankCommandLineShowsTheStartPage) {
  for (const wchar_t* line : {L"", L"   \t  "}) {
    host_.clearCalls();
    std::wstring title;
    bool startPage = false;
    bool pageView = true;
    EXPECT_EQ(run(line,
                  [&](HWND frame) {
                    ASSERT_NE(frame, nullptr);
                    title = titleOf(frame);
                    startPage = childShown(frame, 0xE901);
                    pageView = childShown(frame, 0xE900);
                  }),
              1);
    EXPECT_EQ(title, L"Quillora3 Reader 3.12.5.4363");
    EXPECT_TRUE(startPage);
    EXPECT_FALSE(pageView);
    const std::vector<std::string> calls = host_.calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "notify 3"), 2) << "at create and at destroy";
    EXPECT_TRUE(prompts_.boxes().empty());
    EXPECT_EQ(currentReaderFrame(), nullptr);
  }
}

TEST_F(ReaderEntryTest, OnePathWithBlanksOpensThatPath) {
  const std::wstring path = pdf(L"two words.pdf");
  std::wstring title;
  EXPECT_EQ(run(L"  " + path + L" ", [&](HWND frame) { title = titleOf(frame); }), 1);
  EXPECT_EQ(title, L"two words - Quillora3 Reader 3.12.5.4363");
  EXPECT_TRUE(testsupport::exists(path)) << "a user's file stays";
}

// Each reader opens its first quoted path and starts the next with the rest.
TEST_F(ReaderEntryTest, ThreeQuotedPathsGoDownAChainOfReaders) {
  const std::wstring a = pdf(L"a.pdf");
  const std::wstring b = pdf(L"b c.pdf");
  const std::wstring c = pdf(L"c.pdf");
  std::wstring title;
  EXPECT_EQ(run(L"\"" + a + L"\" \"" + b + L"\"   \"" + c + L"\"", [&](HWND frame) { title = titleOf(frame); }), 1);
  EXPECT_EQ(title, L"a - Quillora3 Reader 3.12.5.4363");
  // The rest goes on as it was written, blanks inside it included.
  EXPECT_EQ(children(2), narrow(L" \"" + b + L"\"   \"" + c + L"\"\n \"" + c + L"\"\n"));
}

TEST_F(ReaderEntryTest, AnUnbalancedQuoteShowsNoWindow) {
  for (const wchar_t* line : {L"\"", L"  \"  ", L"\"C:\\a b.pdf C:\\c.pdf"}) {
    HWND shown = reinterpret_cast<HWND>(1);
    EXPECT_EQ(run(
                  line, [&](HWND frame) { shown = frame; }, 1500),
              1)
        << narrow(line);
    EXPECT_EQ(shown, nullptr) << narrow(line);
    EXPECT_TRUE(prompts_.boxes().empty());
  }
  EXPECT_EQ(testsupport::readText(log_), "");
}

// The user is told, the frame goes, and the rest of the line is still handed on.
TEST_F(ReaderEntryTest, AFileThatCannotBeOpenedIsToldAndTheRestHandedOn) {
  const std::wstring next = pdf(L"next.pdf");
  const std::wstring text = folder_ + L"notes.txt";
  testsupport::writeFile(text, "plain text, not a PDF\n");
  CreateDirectoryW((folder_ + L"folder.pdf").c_str(), nullptr);
  // The longest command line a process can have: a first path that long cannot be opened.
  const std::wstring longest = folder_ + std::wstring(32762 - next.size() - folder_.size(), L'x');
  const std::wstring bad[] = {folder_ + L"missing.pdf", text, folder_ + L"folder.pdf", L"", longest};
  std::string expected;
  size_t asked = 0;
  for (const std::wstring& path : bad) {
    HWND shown = reinterpret_cast<HWND>(1);
    EXPECT_EQ(run(
                  L"\"" + path + L"\" \"" + next + L"\"", [&](HWND frame) { shown = frame; }, 1500),
              1);
    EXPECT_EQ(shown, nullptr) << narrow(path);
    const auto boxes = prompts_.boxes();
    ASSERT_EQ(boxes.size(), asked + 1) << narrow(path);
    EXPECT_EQ(boxes[asked].text, L"Can not open the file");
    EXPECT_EQ(boxes[asked].type & 0xF, static_cast<UINT>(MB_OK));
    ++asked;
    expected += narrow(L" \"" + next + L"\"\n");
  }
  EXPECT_EQ(children(5), expected);
}

// Only the board's hand-over copy in the temporary folder goes when the reader closes.
TEST_F(ReaderEntryTest, OnlyTheBoardsHandOverFileIsDeletedAtTheEnd) {
  const std::wstring id = std::to_wstring(GetCurrentProcessId());
  const std::wstring temp = testsupport::temporaryFolder();
  const std::wstring handOver = temp + L"~BQx" + id + L".tmp";
  const std::wstring usersTemp = temp + L"notes " + id + L".tmp";
  const std::wstring elsewhere = folder_ + L"~BQx" + id + L".tmp";
  for (const std::wstring& path : {handOver, usersTemp, elsewhere}) {
    ASSERT_TRUE(testsupport::writeFile(path, kPdf));
    EXPECT_EQ(run(L"\"" + path + L"\"", [](HWND frame) { ASSERT_NE(frame, nullptr); }), 1);
    EXPECT_EQ(testsupport::exists(path), path != handOver) << narrow(path);
    DeleteFileW(path.c_str());
  }
}

int refuse() { return 0; }

TEST_F(ReaderEntryTest, WithoutThePdfLibraryTheUserIsToldAndNoWindowShows) {
  parts_.loadPdfLibrary = refuse;
  HWND shown = reinterpret_cast<HWND>(1);
  EXPECT_EQ(run(
                L"", [&](HWND frame) { shown = frame; }, 1500),
            0);
  EXPECT_EQ(shown, nullptr);
  const auto boxes = prompts_.boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"DPL not loaded");
  EXPECT_TRUE(host_.calls().empty() || std::count(host_.calls().begin(), host_.calls().end(), "notify 3") == 0);
}

// A child reader: records its command line, then runs the reader on it and closes its
// frame as soon as it shows.
int childReader(const std::wstring& log) {
  const wchar_t* line = GetCommandLineW();
  append(idsOf(log), std::to_string(GetCurrentProcessId()) + "\n");  // before the line the test counts
  append(log, narrow(line) + "\n");
  MemoryProfileStore store;
  CProfile profile(&store);
  ReaderEntryParts parts;
  parts.profile = &profile;
  return runReader([&] { return xReader(line, parts); }, [](HWND) {});
}

}  // namespace
}  // namespace reader

// main itself is in a file of its own: it cannot share one with the namespace main.
int runTestProgram(int argc, char** argv) {
  wchar_t log[MAX_PATH] = {};
  if (GetEnvironmentVariableW(reader::kChildLog, log, MAX_PATH)) return reader::childReader(log);
  CWinApp app;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
