/*
 * Exercises the disk file and the memory file through the same calls: write, seek, read, change
 * the length. The disk tests work in a folder that the fixture creates before each test and
 * deletes after it, while the memory test needs no fixture. Steps within a test build on each
 * other, since the position left by one call is where the next one starts.
 */
#include "classlib/CFile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "classlib/CMemFile.h"

namespace {

// A fresh folder per test, removed afterwards.
class CFileTest : public ::testing::Test {
 protected:
  // The folder carries the test's name, so different tests do not share files. Clearing it first
  // drops what an aborted run may have left behind.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() / (std::string("quillora_cfile_") + info->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  CString path(const char* name) const {
#ifdef _WIN32
    return CString((dir_ / name).wstring().c_str());
#else
    return CString::fromUtf8((dir_ / name).string());
#endif
  }

  std::filesystem::path dir_;
};

TEST_F(CFileTest, WritesReadsAndSeeks) {
  CFile file;
  ASSERT_TRUE(file.Open(path("a.bin"), CFile::modeCreate | CFile::modeReadWrite));
  EXPECT_TRUE(file.Write("hello world", 11));
  EXPECT_EQ(file.GetLength(), 11u);
  EXPECT_EQ(file.Seek(6, CFile::begin), 6);
  char buffer[16] = {};
  // The buffer asks for 16 bytes, but from offset 6 only 5 of the 11 remain. The zeroed buffer
  // supplies the terminator that the text comparison needs.
  EXPECT_EQ(file.Read(buffer, sizeof buffer), 5u);
  EXPECT_STREQ(buffer, "world");
  EXPECT_EQ(file.Read(buffer, 4), 0u);
  EXPECT_TRUE(file.SetLength(5));
  EXPECT_EQ(file.GetLength(), 5u);
  // The position stood at 11 and must follow the file down to its new end.
  EXPECT_EQ(file.GetPosition(), 5u);
  file.Close();

  // Reopening with modeNoTruncate keeps the 5 bytes; the later open without it empties the same
  // file.
  ASSERT_TRUE(file.Open(path("a.bin"), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite));
  EXPECT_EQ(file.GetLength(), 5u);
  file.Close();
  ASSERT_TRUE(file.Open(path("a.bin"), CFile::modeCreate | CFile::modeWrite));
  EXPECT_EQ(file.GetLength(), 0u);
}

TEST_F(CFileTest, MissingFileFailsWithAnOsError) {
  CFile file;
  EXPECT_FALSE(file.Open(path("missing.bin"), CFile::modeRead));
  EXPECT_NE(file.GetLastOsError(), 0u);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_FALSE(CFile::Remove(path("missing.bin")));
}

TEST(CMemFile, GrowsSeeksAndDetaches) {
  CMemFile file(4);
  EXPECT_TRUE(file.Write("abcdef", 6));
  EXPECT_EQ(file.GetLength(), 6u);
  EXPECT_EQ(file.Seek(-2, CFile::current), 4);
  EXPECT_EQ(file.Seek(-7, CFile::current), -1);  // before the start: refused, position kept
  EXPECT_EQ(file.GetPosition(), 4u);
  char two[2];
  EXPECT_EQ(file.Read(two, 2), 2u);
  EXPECT_EQ(two[0], 'e');
  EXPECT_EQ(file.Read(two, 2), 0u);

  // Seeking past the end is allowed and leaves the length at 6; only the write that follows
  // extends it to 8 + 1 = 9.
  EXPECT_EQ(file.Seek(8, CFile::begin), 8);
  EXPECT_TRUE(file.Write("Z", 1));
  std::vector<BYTE> bytes = file.Detach();
  // Growth in steps of 4 had made room for 12 bytes, and Detach must hand over just the 9 valid
  // ones.
  ASSERT_EQ(bytes.size(), 9u);
  EXPECT_EQ(bytes[6], 0);  // the gap is zeros
  EXPECT_EQ(bytes[7], 0);
  EXPECT_EQ(bytes[8], 'Z');
  EXPECT_EQ(file.GetLength(), 0u);

  const BYTE initial[] = {1, 2, 3};
  CMemFile loaded(initial, 3);
  BYTE out[3] = {};
  EXPECT_EQ(loaded.Read(out, 3), 3u);
  EXPECT_EQ(out[2], 3);
  EXPECT_FALSE(loaded.Open(CString("x"), CFile::modeRead));
}

}  // namespace
