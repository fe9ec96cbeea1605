// The command mode and the reader's first-start question over a classes root of the
// test's own (a key under HKCU), with the parts of Windows it asks played by the test.
#include "main/modes/CommandMode.h"

#include <windows.h>

#include <objbase.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/CProfile.h"
#include "main/host/ModeDispatch.h"
#include "platform/TraceTestSupport.h"
#include "platform_windows/text/LanguageText.h"

namespace main {
namespace {

// The first two fields and answer are what the played system replies, set by a test before the
// call; the others record what the code under test asked for. The defaults (before Windows 8,
// elevated) lead to the direct registry write.
struct Calls {
  bool windows8 = false;
  bool elevated = true;
  int pages = 0;
  std::vector<std::wstring> elevatedRuns;  // program + "|" + parameters
  std::vector<std::wstring> questions;     // title + "|" + text
  int answer = IDNO;
  int changes = 0;
};
// Global because AssociationSystem holds plain function pointers, and only lambdas without
// captures convert to those.
Calls calls;

// The initialisers go by position, so their order must follow the members of AssociationSystem.
AssociationSystem fakeSystem(HKEY root) {
  return {root,
          [] { return calls.windows8; },
          [] { return calls.elevated; },
          [] {
            ++calls.pages;
            return true;
          },
          [](const wchar_t* program, const wchar_t* parameters) {
            // Only recorded: no process starts, so whatever an elevated copy would write stays
            // absent from the registry.
            calls.elevatedRuns.push_back(std::wstring(program) + L"|" + parameters);
          },
          [](const wchar_t* text, const wchar_t* title) {
            calls.questions.push_back(std::wstring(title) + L"|" + text);
            return calls.answer;
          },
          [] { ++calls.changes; }};
}

std::wstring ownProgram() {
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  return path;
}

class CommandModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time out of each other's keys.
    path_ = L"Software\\QuilloraTest\\Classes" + std::to_wstring(GetCurrentProcessId());
    // Removes what an aborted run with the same process id left; if there is no such key the call
    // just fails, and its result is not looked at.
    RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &root_, nullptr),
              ERROR_SUCCESS);
    // The fake takes the handle by value, so it is made only after root_ is open.
    system_ = fakeSystem(root_);
    calls = {};
  }
  void TearDown() override {
    RegCloseKey(root_);
    RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
  }

  // Sets the key's default value. RegCreateKeyExW also makes the missing keys on the way, so one
  // call is enough for "shell\open\command".
  void set(const std::wstring& key, const std::wstring& value) {
    HKEY opened = nullptr;
    ASSERT_EQ(RegCreateKeyExW(root_, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &opened, nullptr),
              ERROR_SUCCESS);
    // The size is in bytes and includes the terminating zero: "AcroExch.Document" has 17
    // characters, so (17 + 1) * 2 = 36 bytes.
    RegSetValueExW(opened, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(opened);
  }
  // The default value, or "(none)" when the key is missing.
  std::wstring get(const std::wstring& key) {
    wchar_t value[260] = {};
    DWORD size = sizeof value;
    // Also "(none)" when the key exists without a default value, or when that value is no string
    // or does not fit the buffer.
    if (RegGetValueW(root_, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
      return L"(none)";
    return value;
  }
  // The open command is what lets the identifier be taken; a test that leaves this out gets a
  // refusal.
  void installReader() { set(L"QuilloraReader.Document\\shell\\open\\command", L"\"C:\\Q\\QuilloraReader.exe\" \"%1\""); }

  std::wstring path_;
  HKEY root_ = nullptr;
  AssociationSystem system_{};
};

TEST_F(CommandModeTest, TheReadersCommandTakesPdfAndKeepsThePreviousDefault) {
  installReader();
  set(L".pdf", L"AcroExch.Document");
  runCommandMode(kModeReader, L"  /cmd:default_ext  ", system_);
  EXPECT_EQ(get(L".pdf"), L"QuilloraReader.Document");
  EXPECT_EQ(get(L"QuilloraReader.Document\\PrevDefault"), L"AcroExch.Document");
  EXPECT_EQ(calls.changes, 1);

  // Again: the association is ours already, and the one before stays the previous one.
  runCommandMode(kModeReader, L"/cmd:default_ext", system_);
  // Had the second run saved the current default again, PrevDefault would now name the reader
  // itself and AcroExch.Document would be lost.
  EXPECT_EQ(get(L".pdf"), L"QuilloraReader.Document");
  EXPECT_EQ(get(L"QuilloraReader.Document\\PrevDefault"), L"AcroExch.Document");
}

TEST_F(CommandModeTest, WithoutAPreviousDefaultNothingIsKept) {
  installReader();
  // Text before the command and a space after the colon are both accepted.
  runCommandMode(kModeReader, L"C:\\a.pdf /cmd: default_ext", system_);
  EXPECT_EQ(get(L".pdf"), L"QuilloraReader.Document");
  EXPECT_EQ(get(L"QuilloraReader.Document\\PrevDefault"), L"(none)");
}

TEST_F(CommandModeTest, OtherCallersAndOtherCommandsLeaveTheRegistryAlone) {
  installReader();
  set(L".pdf", L"AcroExch.Document");
  // In turn: a caller without a file type, capitals (the match is case-sensitive), another
  // command, the word without its "/cmd:", an empty line and a null one.
  const struct {
    int32_t caller;
    const wchar_t* commandLine;
  } cases[] = {
      {kModeRecorder, L"/cmd:default_ext"},
      {kModeReader, L"/CMD:default_ext"},
      {kModeReader, L"/cmd:register"},
      {kModeReader, L"default_ext"},
      {kModeReader, L""},
      {kModeReader, nullptr},
  };
  // The cases share one registry and one set of counters, so a single check after the loop covers
  // them all.
  for (const auto& c : cases) runCommandMode(c.caller, c.commandLine, system_);
  EXPECT_EQ(get(L".pdf"), L"AcroExch.Document");
  EXPECT_EQ(get(L"QuilloraReader.Document\\PrevDefault"), L"(none)");
  // None of the three counts can be negative, so a sum of 0 means that each is 0.
  EXPECT_EQ(calls.changes + calls.pages + static_cast<int>(calls.elevatedRuns.size()), 0);
}

TEST_F(CommandModeTest, TheBoardsCommandTakesTheNoteDatabase) {
  set(L"Quillora3.Database\\shell\\open\\command", L"\"C:\\Q\\Quillora.exe\" \"%1\"");
  runCommandMode(kModeBoard, L"/cmd:default_ext", system_);
  EXPECT_EQ(get(L".quillora3"), L"Quillora3.Database");  // no host: no alias
  EXPECT_EQ(get(L".pdf"), L"(none)");
}

TEST_F(CommandModeTest, AProgramIdentifierWithoutAnOpenCommandIsNotTaken) {
  quillora::testsupport::TraceLines traces;
  set(L".pdf", L"AcroExch.Document");
  set(L"QuilloraReader.Document", L"PDF document");  // no shell\open\command
  // The identifier's key exists here, so the refusal comes from the missing open command and not
  // from a missing key.
  runCommandMode(kModeReader, L"/cmd:default_ext", system_);
  EXPECT_EQ(get(L".pdf"), L"AcroExch.Document");
  // The refusal comes before any write: the old default is not copied either.
  EXPECT_EQ(get(L"QuilloraReader.Document\\PrevDefault"), L"(none)");
  EXPECT_TRUE(traces.has("QuilloraReader.Document has no open command"));
}

TEST_F(CommandModeTest, WithoutElevationOnlyTheOwnProgramWithTheFixedCommandRunsElevated) {
  installReader();
  calls.elevated = false;
  // The further text on the command line must not reach the elevated copy, which gets the fixed
  // command alone.
  runCommandMode(kModeReader, L"/cmd:default_ext \"&calc.exe\" /other", system_);
  EXPECT_EQ(calls.elevatedRuns, std::vector<std::wstring>{ownProgram() + L"|/cmd:default_ext"});
  EXPECT_EQ(get(L".pdf"), L"(none)");
}

TEST_F(CommandModeTest, FromWindows8OnTheSettingsPageOpensAndNothingIsWritten) {
  installReader();
  calls.windows8 = true;
  // calls.elevated is still true, so this also shows that the version decides before the elevation
  // does.
  runCommandMode(kModeReader, L"/cmd:default_ext", system_);
  EXPECT_EQ(calls.pages, 1);
  EXPECT_EQ(get(L".pdf"), L"(none)");

  // The real page: Wine has no association UI object (class not registered), so
  // nothing opens.
  quillora::testsupport::TraceLines traces;
  // The association UI is a COM object, so COM has to be initialised on this thread first.
  ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
  EXPECT_FALSE(windowsAssociationSystem().showDefaultProgramsPage());
  CoUninitialize();
  EXPECT_TRUE(traces.has("association UI not available: 0x80040154"));
}

// What the command mode finds under Wine: version 6.1 and an elevated token, so the
// registry path runs there.
TEST(CommandModeUnderWineTest, TheRegistryPathIsTheOneTaken) {
  EXPECT_FALSE(windowsAssociationSystem().windows8OrLater());
  EXPECT_TRUE(isProcessElevated());
}

TEST_F(CommandModeTest, TheReaderAsksOnceWhetherItShallOpenPdfFiles) {
  installReader();
  // The title and text expected below are in this language.
  ASSERT_TRUE(platform_windows::LoadLanguage(L"EN_US"));
  CProfile& profile = AfxGetProfile();
  // Clears the mark of an earlier run, so that the question is due.
  profile.WriteProfileString(L"Reader", L"FirstRun", nullptr);
  calls.answer = IDYES;
  promptDefaultPdfReader(system_);
  // FirstRun is "1" by now, so this call asks nothing.
  promptDefaultPdfReader(system_);
  EXPECT_EQ(calls.questions,
            std::vector<std::wstring>{L"Infomation|Do you like to set QuilloraReader as the default PDF Viewer?"});
  EXPECT_EQ(get(L".pdf"), L"QuilloraReader.Document");
  EXPECT_EQ(profile.GetProfileString(L"Reader", L"FirstRun"), L"1");

  // No: nothing associated, and still asked only once.
  profile.WriteProfileString(L"Reader", L"FirstRun", nullptr);
  set(L".pdf", L"AcroExch.Document");
  // Forgets the first round's question too, so the size of 1 below counts this round alone.
  calls = {};
  calls.answer = IDNO;
  promptDefaultPdfReader(system_);
  promptDefaultPdfReader(system_);
  EXPECT_EQ(calls.questions.size(), 1u);
  EXPECT_EQ(get(L".pdf"), L"AcroExch.Document");
  profile.WriteProfileString(L"Reader", L"FirstRun", nullptr);
}

}  // namespace
}  // namespace main
