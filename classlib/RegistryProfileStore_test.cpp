#include "classlib/RegistryProfileStore.h"

#include <gtest/gtest.h>

#include <cstring>

#include "classlib/CProfile.h"

namespace {

const BYTE kBlob[] = {0x01, 0xAB, 0xFF};
const wchar_t kText[] = L"caf\u00E9 \U0001F600";

// A second run of this program with this switch and a section name reads the values
// back and exits with 0 when they are right.
const char kChildSwitch[] = "--read-profile-section";

TEST(RegistryProfileStore, TypesAreKeptApart) {
  RegistryProfileStore store;
  CProfile profile(&store);
  CString section;
  section.Format(L"TestTypes%lu", GetCurrentProcessId());
  ASSERT_TRUE(profile.WriteProfileInt(section, L"Number", 5));
  ASSERT_TRUE(profile.WriteProfileString(section, L"Text", CString(L"five")));
  EXPECT_EQ(profile.GetProfileInt(section, L"Text", 9), 9u);
  EXPECT_EQ(profile.GetProfileString(section, L"Number", CString(L"dflt")), L"dflt");
  EXPECT_TRUE(profile.WriteProfileString(section, L"Text", nullptr));
  EXPECT_EQ(profile.GetProfileString(section, L"Text"), L"");
  EXPECT_TRUE(profile.WriteProfileString(section, nullptr, nullptr));
  EXPECT_EQ(profile.GetProfileInt(section, L"Number", 9), 9u);
}

TEST(RegistryProfileStore, ValuesWrittenHereAreReadByASecondProcess) {
  CProfile& profile = AfxGetProfile();
  CString section;
  section.Format(L"TestCrossProcess%lu", GetCurrentProcessId());
  ASSERT_TRUE(profile.WriteProfileInt(section, L"Number", 424242));
  ASSERT_TRUE(profile.WriteProfileString(section, L"Text", CString(kText)));
  ASSERT_TRUE(profile.WriteProfileBinary(section, L"Blob", kBlob, sizeof kBlob));

  wchar_t exe[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(nullptr, exe, MAX_PATH), 0u);
  CString command;
  command.Format(L"\"%s\" %hs %s", exe, kChildSwitch, section.GetString());
  STARTUPINFOW startup = {sizeof startup};
  PROCESS_INFORMATION process = {};
  ASSERT_TRUE(CreateProcessW(nullptr, command.GetBuffer(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                             &process));
  command.ReleaseBuffer();
  EXPECT_EQ(WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0);
  DWORD exitCode = 1;
  GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  EXPECT_EQ(exitCode, 0u) << "the second process did not read the values back";
  profile.WriteProfileString(section, nullptr, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], kChildSwitch) == 0) {
    const CString section(argv[2]);
    CProfile& profile = AfxGetProfile();
    CByteArray blob;
    const bool right = profile.GetProfileInt(section, L"Number", 0) == 424242u &&
                       profile.GetProfileString(section, L"Text") == CString(kText) &&
                       profile.GetProfileBinary(section, L"Blob", blob) && blob.GetSize() == 3 &&
                       std::memcmp(blob.GetData(), kBlob, 3) == 0;
    return right ? 0 : 1;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
