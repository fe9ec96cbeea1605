// minizip writes a two-entry archive that Linux unzip checks in a follow-up test.
#include <minizip/zip.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

bool addEntry(zipFile zip, const char* name, const char* text) {
  zip_fileinfo info = {};
  if (zipOpenNewFileInZip(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION) !=
      ZIP_OK) {
    return false;
  }
  // The result is held back so that the entry is closed even when the write fails.
  const bool written = zipWriteInFileInZip(zip, text, static_cast<unsigned>(std::strlen(text))) == ZIP_OK;
  return zipCloseFileInZip(zip) == ZIP_OK && written;
}

TEST(ZipArchive, WritesTwoEntries) {
  // Clears any archive left by an earlier run, since this test leaves its own on disk.
  std::remove("two.zip");
  zipFile zip = zipOpen("two.zip", APPEND_STATUS_CREATE);
  ASSERT_NE(zip, nullptr);
  EXPECT_TRUE(addEntry(zip, "first.txt", "first entry\n"));
  EXPECT_TRUE(addEntry(zip, "second.txt", "the second entry, a little longer than the first\n"));
  // Closing writes the central directory, which readers need to find the entries.
  EXPECT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

}  // namespace
