/*
 * Checks the quoting, the plan, the procdump run and the trace file with real Windows calls. The
 * run tests place a procdump in scratch folders, start it through runProcdump and judge it by the
 * text file it leaves in its working folder. The program's own entry can also take procdump's
 * part, so it looks at its arguments before the test framework does.
 */
#include "main/crash/CrashDump.h"

#include <windows.h>

#include <gtest/gtest.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "classlib/CProfile.h"
#include "classlib/MemoryProfileStore.h"
#include "main/crash/FakeProcdumpTestSupport.h"
#include "platform/TraceTestSupport.h"

namespace main {
namespace {

using testsupport::freshFolder;
using testsupport::placeProcdump;
using testsupport::readFile;
using testsupport::removeFolder;

// The strings are copied before LocalFree releases the single block that holds them and the
// pointer array.
std::vector<std::wstring> parsed(const CString& line) {
  int count = 0;
  wchar_t** args = CommandLineToArgvW(line, &count);
  std::vector<std::wstring> result(args, args + count);
  LocalFree(args);
  return result;
}

// Each argument comes back whole through the parser procdump's runtime uses.
TEST(CrashDumpCommandLine, QuotesEachArgumentSoItParsesBackWhole) {
  const wchar_t* const cases[] = {L"Quillora.exe",   L"Board Pro.exe", L"a\"b.exe",        L"ends\\",
                                  L"x\\\"y",         L"two\\\\",       L"a\" -ma evil.exe", L""};
  for (const wchar_t* name : cases) {
    const std::vector<std::wstring> args = parsed(procdumpCommandLine(CString(L"C:\\Program Files\\Q\\procdump.exe"), name));
    ASSERT_EQ(args.size(), 3u) << CString(name).toUtf8();
    EXPECT_EQ(args[0], L"C:\\Program Files\\Q\\procdump.exe");
    EXPECT_EQ(args[1], L"-mp");
    EXPECT_EQ(args[2], name);
  }
  EXPECT_EQ(procdumpCommandLine(CString(L"C:\\P\\procdump.exe"), CString(L"Quillora.exe")).toUtf8(),
            "\"C:\\P\\procdump.exe\" -mp \"Quillora.exe\"");
}

// Off unless the user's setting is non-zero; procdump is looked for beside the code.
TEST(CrashDumpPlan, FollowsTheSettingAndTakesTheProgramFolder) {
  MemoryProfileStore store;
  CProfile profile(&store);
  EXPECT_FALSE(crashDumpPlanFor(profile, CString(L"Quillora.exe")).enabled);
  profile.WriteProfileInt(CString(L"General"), CString(L"CrashDump"), 1);
  const CrashDumpPlan plan = crashDumpPlanFor(profile, CString(L"Quillora.exe"));
  EXPECT_TRUE(plan.enabled);
  wchar_t exe[MAX_PATH];
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  // The count is the last backslash's index plus one, so the expected folder ends in a backslash,
  // as folderOf leaves it.
  const std::wstring folder(exe, std::wstring(exe).find_last_of(L'\\') + 1);
  EXPECT_EQ(plan.programFolder.toWide(), folder);
  EXPECT_EQ(plan.processName.toWide(), L"Quillora.exe");
  EXPECT_FALSE(plan.workFolder.IsEmpty());
  profile.WriteProfileInt(CString(L"General"), CString(L"CrashDump"), 0);
  EXPECT_FALSE(crashDumpPlanFor(profile, CString(L"Quillora.exe")).enabled);
}

// Two fresh folders for one case, removed with it. The plan is filled by position, so its values
// must follow the order of CrashDumpPlan's fields.
struct Folders {
  std::wstring program = freshFolder(L"q3 program");
  std::wstring work = freshFolder(L"q3 documents");
  ~Folders() {
    removeFolder(program);
    removeFolder(work);
  }
  CrashDumpPlan plan(bool enabled) const {
    return {enabled, CString(program.c_str()), CString(work.c_str()), CString(L"Quillora Alias.exe")};
  }
  // The marker is looked for in the work folder because procdump is started with that as its
  // current folder.
  bool ran() const { return GetFileAttributesW((work + L"\\procdump-ran.txt").c_str()) != INVALID_FILE_ATTRIBUTES; }
};

// Only the program folder's procdump runs, and only when the setting enables it; one in
// the documents folder (anyone may drop a file there) never does.
TEST(CrashDumpRun, RunsTheProgramFoldersProcdumpOnlyWhenEnabled) {
  struct Case {
    const char* name;
    bool enabled;
    bool inProgram;
    bool inWork;
    bool runs;
    bool traced;
  };
  // A switched-off plan returns before the file is looked for, so only the enabled cases without a
  // copy in the program folder are traced.
  const Case cases[] = {
      {"off, present", false, true, false, false, false},
      {"on, present", true, true, false, true, false},
      {"on, missing", true, false, false, false, true},
      {"on, only in documents", true, false, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets new folders, so a marker left by an earlier run cannot count.
    Folders folders;
    if (c.inProgram) {
      ASSERT_TRUE(placeProcdump(folders.program));
    }
    if (c.inWork) {
      ASSERT_TRUE(placeProcdump(folders.work));
    }
    quillora::testsupport::TraceLines trace;
    EXPECT_EQ(runProcdump(folders.plan(c.enabled)), c.runs);
    EXPECT_EQ(folders.ran(), c.runs);
    EXPECT_EQ(trace.has("procdump.exe not in the program folder"), c.traced);
  }
}

TEST(CrashDumpRun, StartsProcdumpWithTheProcessNameInTheDocumentsFolder) {
  Folders folders;
  ASSERT_TRUE(placeProcdump(folders.program));
  ASSERT_TRUE(runProcdump(folders.plan(true)));
  const std::string ran = readFile(folders.work + L"\\procdump-ran.txt");
  const std::string program = CString(folders.program.c_str()).toUtf8();
  const std::string work = CString(folders.work.c_str()).toUtf8();
  // The process name holds a space yet arrives as one argument, which shows that the quoting
  // survives a real start.
  EXPECT_EQ(ran, "exe " + program + "\\procdump.exe\narg -mp\narg Quillora Alias.exe\ncwd " + work + "\n");
}

TEST(CrashDumpTrace, WritesTheDumpHeadedByTheCrashTextAnew) {
  Folders folders;
  for (const wchar_t* heading : {L"first crash text that is longer", L"Quillora Main(main) - Exception code:c0000005"}) {
    ASSERT_TRUE(writeCrashTrace(CString(folders.work.c_str()), CString(heading)));
  }
  const std::string dump = readFile(folders.work + L"\\quillora.trace");
  const std::wstring heading = L"Quillora Main(main) - Exception code:c0000005";
  // The heading is UTF-16, two bytes a character: its 45 characters need at least 90 bytes.
  ASSERT_GE(dump.size(), heading.size() * 2);
  EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(dump.data()), heading.size()), heading);
  // The length 9 is given because the pattern holds zero bytes, at which a plain C string would
  // end.
  EXPECT_EQ(dump.find("f\0i\0r\0s\0t", 0, 9), std::string::npos) << "not truncated";
  EXPECT_FALSE(writeCrashTrace(CString((folders.work + L"\\no such folder").c_str()), CString(L"x")));
}

}  // namespace
}  // namespace main

int runTestProgram(int argc, char** argv) {
  // In procdump's part the program returns here and runs no tests.
  if (main::testsupport::startedAsProcdump(argc, argv)) return main::testsupport::actAsProcdump();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
