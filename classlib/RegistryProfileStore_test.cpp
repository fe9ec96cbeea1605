/*
 * Runs the profile against the real registry of the current user: integers and texts kept apart, a
 * key that refuses writing, and values that another process can read. The program plays two parts.
 * Normally it runs the tests, but when one of them starts it again with the child switch it only
 * reads a section back and reports through its exit code. Section names carry the process id, so
 * that runs at the same time do not touch each other's values.
 */
#include "classlib/RegistryProfileStore.h"

#include <gtest/gtest.h>

#include <cstring>

#include "classlib/CProfile.h"

namespace {

const BYTE kBlob[] = {0x01, 0xAB, 0xFF};
// Holds a letter beyond ASCII and a surrogate pair, so a narrowing step on the way to the registry
// and back would show.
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
  // Reading a value as the other kind gives the caller's default, not a converted value.
  EXPECT_EQ(profile.GetProfileInt(section, L"Text", 9), 9u);
  EXPECT_EQ(profile.GetProfileString(section, L"Number", CString(L"dflt")), L"dflt");
  // A null text removes the value, so the read below falls back to the empty default.
  EXPECT_TRUE(profile.WriteProfileString(section, L"Text", nullptr));
  EXPECT_EQ(profile.GetProfileString(section, L"Text"), L"");
  // A null key removes the whole section, Number included.
  EXPECT_TRUE(profile.WriteProfileString(section, nullptr, nullptr));
  EXPECT_EQ(profile.GetProfileInt(section, L"Number", 9), 9u);
}

// Gives everyone exactly rights on the key at path below HKEY_CURRENT_USER (its owner
// keeps the right to change that).
bool setKeyRights(const CString& path, REGSAM rights) {
  HKEY key = nullptr;
  // WRITE_DAC is all this needs, and the owner keeps it even after the key was made read-only;
  // asking for more would fail when the rights are to be given back.
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path.GetString(), 0, WRITE_DAC, &key) != ERROR_SUCCESS) return false;
  BYTE everyone[SECURITY_MAX_SID_SIZE];
  DWORD sidSize = sizeof everyone;
  // An ACL must start on a DWORD boundary, which a plain byte array does not promise.
  alignas(DWORD) BYTE aclBuffer[256];
  auto* acl = reinterpret_cast<PACL>(aclBuffer);
  SECURITY_DESCRIPTOR descriptor;
  // Each step needs the one before it, and the chain stops at the first failure. The new list has
  // a single entry, so any right it does not name is refused.
  const bool set = CreateWellKnownSid(WinWorldSid, nullptr, everyone, &sidSize) &&
                   InitializeAcl(acl, sizeof aclBuffer, ACL_REVISION) &&
                   AddAccessAllowedAce(acl, ACL_REVISION, rights, everyone) &&
                   InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
                   SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE) &&
                   RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &descriptor) == ERROR_SUCCESS;
  RegCloseKey(key);
  return set;
}

// A section of the profile for one test, deleted at the end whatever its rights were.
class ScratchSection {
 public:
  explicit ScratchSection(const wchar_t* name) {
    section_.Format(L"%s%lu", name, GetCurrentProcessId());
    path_ = CString(L"Software\\Varnoke\\Quillora3\\") + section_;
  }
  ~ScratchSection() {
    // The rights come back first, because a key left read-only could not be deleted.
    setKeyRights(path_, KEY_ALL_ACCESS);
    RegDeleteTreeW(HKEY_CURRENT_USER, path_.GetString());
  }
  // A copy's destructor would delete the section while the other object still uses it.
  ScratchSection(const ScratchSection&) = delete;
  ScratchSection& operator=(const ScratchSection&) = delete;

  const CString& section() const { return section_; }
  const CString& path() const { return path_; }

 private:
  CString section_;
  CString path_;
};

TEST(RegistryProfileStore, ReadsAProfileThatRefusesWriting) {
  // A locked-down school profile: the settings can be read, not changed.
  RegistryProfileStore store;
  ScratchSection scratch(L"TestReadOnly");
  const CString& section = scratch.section();
  // The values must be written before the rights are cut; afterwards the store could not create
  // them.
  ASSERT_TRUE(store.writeInt(section, L"Number", 7));
  ASSERT_TRUE(store.writeString(section, L"Text", CString(L"seven")));
  ASSERT_TRUE(setKeyRights(scratch.path(), KEY_READ));
  HKEY probe = nullptr;
  // Asks for writing directly, without the store, to prove that the rights took effect for this
  // account.
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, scratch.path().GetString(), 0, KEY_READ | KEY_WRITE, &probe),
            ERROR_ACCESS_DENIED)
      << "the key must refuse writing for the test to mean anything";

  uint32_t number = 0;
  CString text;
  EXPECT_TRUE(store.readInt(section, L"Number", &number));
  EXPECT_EQ(number, 7u);
  EXPECT_TRUE(store.readString(section, L"Text", &text));
  EXPECT_EQ(text, L"seven");
  EXPECT_FALSE(store.writeInt(section, L"Number", 8));
  EXPECT_FALSE(store.deleteValue(section, L"Number")) << "a value that stays is not reported gone";
  // A value in a section that does not exist is already gone, which counts as success.
  EXPECT_TRUE(store.deleteValue(CString(L"NoSuchSection"), L"Number"));
}

TEST(RegistryProfileStore, ValuesWrittenHereAreReadByASecondProcess) {
  CProfile& profile = AfxGetProfile();
  CString section;
  section.Format(L"TestCrossProcess%lu", GetCurrentProcessId());
  ASSERT_TRUE(profile.WriteProfileInt(section, L"Number", 424242));
  ASSERT_TRUE(profile.WriteProfileString(section, L"Text", CString(kText)));
  // The array's size is passed because the bytes are binary and have no terminator.
  ASSERT_TRUE(profile.WriteProfileBinary(section, L"Blob", kBlob, sizeof kBlob));

  wchar_t exe[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(nullptr, exe, MAX_PATH), 0u);
  CString command;
  // The quotes keep a program path with spaces as one argument; %hs is for the narrow switch text.
  command.Format(L"\"%s\" %hs %s", exe, kChildSwitch, section.GetString());
  STARTUPINFOW startup = {sizeof startup};
  PROCESS_INFORMATION process = {};
  // CreateProcessW may write into its command line, so it gets the string's own buffer rather than
  // a constant pointer.
  ASSERT_TRUE(CreateProcessW(nullptr, command.GetBuffer(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                             &process));
  command.ReleaseBuffer();
  EXPECT_EQ(WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0);
  // Starts as a failure, so the test cannot pass when the exit code is not obtained. A child still
  // running after the 60 seconds reports a nonzero code as well.
  DWORD exitCode = 1;
  GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  EXPECT_EQ(exitCode, 0u) << "the second process did not read the values back";
  profile.WriteProfileString(section, nullptr, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  // Handled before gtest starts, so the second process runs no tests and cannot start a third.
  if (argc == 3 && std::strcmp(argv[1], kChildSwitch) == 0) {
    const CString section = CString::fromAnsi(argv[2]);  // the command line is ANSI text
    CProfile& profile = AfxGetProfile();
    CByteArray blob;
    // The default 0 differs from the number written, so a missing value cannot pass. The size is
    // checked before memcmp, which would otherwise read past a shorter block.
    const bool right = profile.GetProfileInt(section, L"Number", 0) == 424242u &&
                       profile.GetProfileString(section, L"Text") == CString(kText) &&
                       profile.GetProfileBinary(section, L"Blob", blob) && blob.GetSize() == 3 &&
                       std::memcmp(blob.GetData(), kBlob, 3) == 0;
    return right ? 0 : 1;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
