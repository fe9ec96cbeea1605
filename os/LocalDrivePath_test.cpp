#include "os/LocalDrivePath.h"

#include <gtest/gtest.h>

#include <string>

#include "os/FileSystemTestSupport.h"

namespace quillora::os {
namespace {

using testsupport::u16;

TEST(LocalDrivePath, OnlyFullPathsOnALocalDrivePass) {
  // Drive N: is a network drive here.
  const auto remote = [](Utf16Char letter) { return letter == 'N' || letter == 'n'; };
  struct Case {
    const char* path;
    bool local;
  } const cases[] = {
      {"C:\\pictures\\board.png", true},
      {"c:/pictures/board.png", true},
      {"C:\\", true},
      {"N:\\pictures\\board.png", false},  // a mapped share
      {"n:/board.png", false},
      {"\\\\server\\share\\board.png", false},
      {"//server/share/board.png", false},
      {"\\/server\\share\\board.png", false},
      {"\\\\?\\UNC\\server\\share\\board.png", false},
      {"\\\\?\\C:\\board.png", false},  // the long form is not needed for a picture
      {"\\\\.\\pipe\\board", false},
      {"\\board.png", false},  // the current drive, whichever it is
      {"board.png", false},
      {"C:board.png", false},  // relative to C:'s current folder
      {"1:\\board.png", false},
      {"", false},
      {"C:", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isLocalDrivePath(u16(c.path), remote), c.local) << c.path;
}

// The drive is asked about only for a path that names one in full.
TEST(LocalDrivePath, TheDriveIsAskedOnlyForADrivePath) {
  int asked = 0;
  const auto count = [&](Utf16Char) {
    ++asked;
    return false;
  };
  isLocalDrivePath(u16("\\\\server\\share\\x.png"), count);
  isLocalDrivePath(u16("x.png"), count);
  EXPECT_EQ(asked, 0);
  EXPECT_TRUE(isLocalDrivePath(u16("D:\\x.png"), count));
  EXPECT_EQ(asked, 1);
}

}  // namespace
}  // namespace quillora::os
