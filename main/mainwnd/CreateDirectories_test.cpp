/*
 * Runs createDirectories against the real file system, below a temporary folder named after the
 * process. The fixture makes that folder and a plain file in it, the test walks a table of paths
 * in order, and the teardown removes what the table made.
 */
#include "main/mainwnd/CreateDirectories.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace main {
namespace {

class CreateDirectoriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    base_.Format(L"%sCreateDirectories%lu", temp, GetCurrentProcessId());
    // Fails when the folder is already there, so leftovers of an earlier process with the same id
    // stop the test before a case runs.
    ASSERT_TRUE(CreateDirectoryW(base_.GetString(), nullptr));
    HANDLE file = CreateFileW((base_ + L"\\file").GetString(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
  }
  void TearDown() override {
    // RemoveDirectoryW takes only empty folders, hence from the innermost outwards.
    RemoveDirectoryW((base_ + L"\\one\\two").GetString());
    RemoveDirectoryW((base_ + L"\\one").GetString());
    DeleteFileW((base_ + L"\\file").GetString());
    RemoveDirectoryW(base_.GetString());
  }
  bool isFolder(const CString& path) {
    const DWORD attributes = GetFileAttributesW(path.GetString());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
  }

  CString base_;
};

TEST_F(CreateDirectoriesTest, Cases) {
  struct Case {
    const wchar_t* below;  // path below the test's folder
    int result;
  };
  // The order counts: the second row makes one\two, so the third finds it there and must still
  // give 1.
  const Case cases[] = {
      {L"", 1},                      // there already
      {L"\\one\\two\\", 1},          // two levels, trailing backslash
      {L"\\one\\two\\\\", 1},
      {L"\\file", 0},                // a file stands there
      {L"\\file\\sub", 0},           // under a file
      {L"\\bad<name", 0},            // cannot be made
  };
  for (const Case& c : cases) {
    const CString path = base_ + c.below;
    EXPECT_EQ(createDirectories(path), c.result) << path.toUtf8();
  }
  EXPECT_TRUE(isFolder(base_ + L"\\one\\two"));
  EXPECT_FALSE(isFolder(base_ + L"\\file\\sub"));
}

}  // namespace
}  // namespace main
