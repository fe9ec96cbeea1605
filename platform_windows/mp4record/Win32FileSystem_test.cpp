// The MP4 writer's files under Wine: sharing, paths the recorder must refuse, the long-path
// prefix, and a whole recording read back by the box reader while and after it is written.
#include "platform_windows/mp4record/Win32FileSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/record/mp4/FragmentedMp4Writer.h"
#include "platform/record/mp4/Mp4Boxes.h"

namespace quillora::record {
namespace {

// A fresh folder under the temp folder, removed with its files at the end.
class TempFolder {
 public:
  // The process id and tick count keep the folders of separate runs apart. GetTempPathW ends its
  // result with a backslash, so the name is appended directly.
  TempFolder() {
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    path_ = std::wstring(base) + L"mp4fs_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
            std::to_wstring(GetTickCount64());
    EXPECT_TRUE(CreateDirectoryW(path_.c_str(), nullptr));
  }
  // RemoveDirectoryW takes only empty folders, so the files go first, then the subfolders, newest
  // first, as a parent is recorded before its child. Deleting a name that was never created just
  // fails and is ignored.
  ~TempFolder() {
    for (const std::wstring& file : files_) DeleteFileW(Win32FileSystem::systemPath(utf8(file)).c_str());
    for (auto it = folders_.rbegin(); it != folders_.rend(); ++it) {
      RemoveDirectoryW(Win32FileSystem::systemPath(utf8(*it)).c_str());
    }
    RemoveDirectoryW(path_.c_str());
  }
  // Only records the path for the cleanup and returns it as UTF-8; the test creates the file
  // itself.
  std::string file(const std::wstring& name) {
    files_.push_back(path_ + L"\\" + name);
    return utf8(files_.back());
  }
  std::wstring folder(const std::wstring& name) {
    folders_.push_back(path_ + L"\\" + name);
    CreateDirectoryW(Win32FileSystem::systemPath(utf8(folders_.back())).c_str(), nullptr);
    return folders_.back();
  }
  static std::string utf8(const std::wstring& wide) {
    // The length -1 makes the count include the terminating null, which pop_back removes again; an
    // empty text therefore gives a count of 1 and an empty result.
    std::string out(static_cast<size_t>(WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, out.data(), static_cast<int>(out.size()), nullptr, nullptr);
    out.pop_back();
    return out;
  }

 private:
  std::wstring path_;
  std::vector<std::wstring> files_;
  std::vector<std::wstring> folders_;
};

// Returns no bytes when the file cannot be opened. FILE_SHARE_WRITE is needed because the writer
// still holds its handle with write access; without it the open fails with a sharing violation.
std::vector<uint8_t> readWhole(const std::string& path) {
  std::vector<uint8_t> bytes;
  HANDLE file = CreateFileW(Win32FileSystem::systemPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  LARGE_INTEGER size;
  GetFileSizeEx(file, &size);
  bytes.resize(static_cast<size_t>(size.QuadPart));
  DWORD read = 0;
  if (!bytes.empty()) ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
  bytes.resize(read);
  CloseHandle(file);
  return bytes;
}

TEST(Win32FileSystem, ARecordingCanBeReadWhileItGrows) {
  // Declared first so that it is destroyed last, after the writer and the file system, when its
  // destructor deletes the file.
  TempFolder folder;
  Win32FileSystem files;
  const std::string path = folder.file(L"r\u00e9c.mp4");
  mp4::FragmentedMp4Writer writer(files);
  ASSERT_EQ(writer.addVideoTrack(64, 48), 0);
  writer.setParameterSets({0x67, 0x42, 0xC0, 0x1E}, {0x68, 0xCE});
  ASSERT_TRUE(writer.open(path));
  const uint8_t sample[] = {0, 0, 0, 1, 0x65};
  for (int i = 0; i < 75; ++i) {
    ASSERT_EQ(writer.writeSample(0, i * 333'333, sample, sizeof sample, i == 0), mp4::WriteStatus::kWritten);
  }
  // Two whole fragments already, read through a second handle while the writer holds its own.
  std::vector<uint8_t> growing = readWhole(path);
  EXPECT_EQ(mp4::Mp4Boxes(growing.data(), growing.size()).fragments().size(), 2u);
  // The samples still waiting after the second fragment are written here as the third. A
  // wholeLength equal to the file size then means that no partial box is left at the end.
  ASSERT_EQ(writer.finalize(), mp4::WriteStatus::kWritten);
  const std::vector<uint8_t> done = readWhole(path);
  mp4::Mp4Boxes boxes(done.data(), done.size());
  EXPECT_EQ(boxes.fragments().size(), 3u);
  EXPECT_EQ(boxes.wholeLength(), done.size());
}

TEST(Win32FileSystem, PathsItCannotUseLeaveEverythingAsItWas) {
  TempFolder folder;
  Win32FileSystem files;
  // The folder "missing" is never made, and create does not make it either.
  EXPECT_EQ(files.create(folder.file(L"missing\\r.mp4")), nullptr);
  EXPECT_EQ(files.lastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(files.create("NUL"), nullptr);
  EXPECT_EQ(files.create(""), nullptr);

  // Open elsewhere without sharing: refused, and the other file keeps its bytes.
  const std::string locked = folder.file(L"locked.mp4");
  HANDLE other = CreateFileW(Win32FileSystem::systemPath(locked).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                             CREATE_NEW, 0, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(other, "keep", 4, &written, nullptr));
  // The other handle shares nothing, so the open fails before CREATE_ALWAYS can empty the file;
  // the four bytes read back below prove it.
  EXPECT_EQ(files.create(locked), nullptr);
  EXPECT_EQ(files.lastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  CloseHandle(other);
  EXPECT_EQ(readWhole(locked), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
}

TEST(Win32FileSystem, LongPathsAndTheCutBack) {
  TempFolder folder;
  Win32FileSystem files;
  // A folder chain deep enough that the file's path passes 259 units.
  std::wstring relative;
  for (int i = 0; i < 4; ++i) {
    // Four names of 70 units and three separators make 283 units, past the limit whatever the temp
    // folder is. Each level is made in turn, because CreateDirectoryW creates only the last part
    // of a path.
    relative += (i ? L"\\" : L"") + std::wstring(70, static_cast<wchar_t>(L'a' + i));
    folder.folder(relative);
  }
  const std::string path = folder.file(relative + L"\\r.mp4");
  ASSERT_GT(path.size(), 259u);
  auto file = files.create(path);
  ASSERT_NE(file, nullptr);
  const std::vector<uint8_t> bytes(100, 7);
  uint32_t written = 0;
  EXPECT_TRUE(file->writeAt(0, bytes.data(), 100, written));
  EXPECT_EQ(written, 100u);
  // Writing 10 bytes at 200 leaves a gap after the first 100 and makes the file 210 bytes long;
  // the cut then brings it down to 40, below both writes.
  EXPECT_TRUE(file->writeAt(200, bytes.data(), 10, written));
  EXPECT_TRUE(file->truncate(40));
  EXPECT_TRUE(file->flush());
  // The handle must be closed before remove: it was opened without FILE_SHARE_DELETE, so
  // DeleteFileW would be refused.
  file.reset();
  EXPECT_EQ(readWhole(path).size(), 40u);
  EXPECT_TRUE(files.remove(path));
  EXPECT_FALSE(files.remove(path));
}

}  // namespace
}  // namespace quillora::record
