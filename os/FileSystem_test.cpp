// The file layer on this machine's files (a scratch folder; Windows paths under Wine)
// and, side by side, the in-memory layer the store tests use: both must answer alike.
// Whole-file writes must leave the old content or the new one, whenever they stop.
#include "os/FileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "os/CreateDirectories.h"
#include "os/FileSystemTestSupport.h"
#include "os/WholeFile.h"

namespace quillora::os {
namespace {

using testsupport::ascii;
using testsupport::MemoryFileSystem;
using testsupport::TempFolder;
using testsupport::u16;
using Content = std::vector<uint8_t>;

// One file system under test with its base folder.
struct Place {
  const char* name;
  FileSystem& files;
  Utf16String base;

  Utf16String at(const std::string& rest) const { return base + u16("\\" + rest); }
  Content read(const std::string& rest) const {
    Content out;
    return readWholeFile(files, at(rest), out) == 0 ? out : Content{0xDE, 0xAD};
  }
  PathKind kind(const std::string& rest) const {
    PathKind k = PathKind::absent;
    EXPECT_EQ(files.kindOf(at(rest), k), 0u);
    return k;
  }
  std::vector<std::string> names(const std::string& rest) const {
    std::vector<FolderEntry> entries;
    EXPECT_EQ(files.list(rest.empty() ? base : at(rest), entries), 0u);
    std::vector<std::string> out;
    for (const FolderEntry& e : entries) {
      out.push_back(ascii(e.name) + (e.folder ? "/" : ":" + std::to_string(e.size)));
    }
    std::sort(out.begin(), out.end());
    return out;
  }
};

class FileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp_.path().empty()) << "no scratch folder";
    memory_.putFolder("M");
  }
  std::vector<Place> places() { return {{"native", nativeFileSystem(), temp_.path()}, {"memory", memory_, u16("M")}}; }

  TempFolder temp_;
  MemoryFileSystem memory_;
};

TEST_F(FileSystemTest, WholeFilesAreWrittenInPlaceOfTheOldAndLeaveNoScratchFile) {
  for (const Place& p : places()) {
    SCOPED_TRACE(p.name);
    const Content first{1, 2, 3}, second(70000, 0x5A);
    EXPECT_EQ(writeWholeFile(p.files, p.at("a.bin"), first.data(), 3), 0u);
    EXPECT_EQ(p.read("a.bin"), first);
    EXPECT_EQ(writeWholeFile(p.files, p.at("a.bin"), second.data(), 70000), 0u);
    EXPECT_EQ(p.read("a.bin"), second);
    EXPECT_EQ(writeWholeFile(p.files, p.at("empty.bin"), nullptr, 0), 0u);
    EXPECT_EQ(p.read("empty.bin"), Content{});
    // Put in place without its folder flushed: readable at once all the same.
    EXPECT_EQ(putWholeFile(p.files, p.at("a.bin"), first.data(), 3), 0u);
    EXPECT_EQ(putWholeFile(p.files, p.at("b.bin"), second.data(), 70000), 0u);
    EXPECT_EQ(p.read("a.bin"), first);
    EXPECT_EQ(p.files.flushFolder(p.base), 0u);
    EXPECT_EQ(p.names(""), (std::vector<std::string>{"a.bin:3", "b.bin:70000", "empty.bin:0"}));
  }
}

TEST_F(FileSystemTest, FailuresComeBackAsTheirOsErrors) {
  for (const Place& p : places()) {
    SCOPED_TRACE(p.name);
    const uint8_t byte = 7;
    // A write into a folder that is not there fails and leaves nothing behind.
    EXPECT_TRUE(isNotFound(writeWholeFile(p.files, p.at("missing\\a.bin"), &byte, 1)));
    EXPECT_EQ(p.kind("missing"), PathKind::absent);
    Content out{9};
    EXPECT_TRUE(isNotFound(readWholeFile(p.files, p.at("none.bin"), out)));
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(isNotFound(p.files.remove(p.at("none.bin"))));
    std::vector<FolderEntry> entries;
    EXPECT_TRUE(isNotFound(p.files.list(p.at("missing"), entries)));
    EXPECT_TRUE(isNotFound(p.files.flushFolder(p.at("missing"))));
    EXPECT_TRUE(isNotFound(putWholeFile(p.files, p.at("missing\\a.bin"), &byte, 1)));
    ASSERT_EQ(p.files.makeFolder(p.at("d")), 0u);
    EXPECT_EQ(p.files.makeFolder(p.at("d")), kErrorAlreadyExists);
    EXPECT_EQ(writeWholeFile(p.files, p.at("d\\x.bin"), &byte, 1), 0u);
    EXPECT_NE(p.files.removeFolder(p.at("d")), 0u);
    EXPECT_EQ(p.files.move(p.at("d\\x.bin"), p.at("d")), kErrorAlreadyExists);
  }
}

TEST_F(FileSystemTest, CreateDirectoriesMakesParentsFirstAndReportsWhatItCannotMake) {
  for (const Place& p : places()) {
    SCOPED_TRACE(p.name);
    OsError error = 99;
    EXPECT_EQ(createDirectories(p.files, p.at("one\\two\\three\\"), &error), 1);
    EXPECT_EQ(error, 0u);
    EXPECT_EQ(p.kind("one\\two\\three"), PathKind::folder);
    EXPECT_EQ(createDirectories(p.files, p.at("one\\two"), &error), 1);
    // A file in the way of a folder, or of one of its parents.
    const uint8_t byte = 1;
    ASSERT_EQ(writeWholeFile(p.files, p.at("plain"), &byte, 1), 0u);
    EXPECT_EQ(createDirectories(p.files, p.at("plain"), &error), 0);
    EXPECT_NE(error, 0u);
    EXPECT_EQ(createDirectories(p.files, p.at("plain\\below"), &error), 0);
    EXPECT_NE(error, 0u);
    EXPECT_EQ(p.kind("plain"), PathKind::file);
  }
}

TEST_F(FileSystemTest, FoldersMoveWithTheirFilesAndListWithKindsAndSizes) {
  for (const Place& p : places()) {
    SCOPED_TRACE(p.name);
    ASSERT_EQ(createDirectories(p.files, p.at("from\\inner")), 1);
    const Content bytes{4, 5};
    ASSERT_EQ(writeWholeFile(p.files, p.at("from\\f.bin"), bytes.data(), 2), 0u);
    EXPECT_EQ(p.files.move(p.at("from"), p.at("to")), 0u);
    EXPECT_EQ(p.kind("from"), PathKind::absent);
    EXPECT_EQ(p.names("to"), (std::vector<std::string>{"f.bin:2", "inner/"}));
    EXPECT_EQ(p.read("to\\f.bin"), bytes);
    EXPECT_EQ(p.files.replace(p.at("to\\f.bin"), p.at("g.bin")), 0u);
    EXPECT_EQ(p.names("to"), std::vector<std::string>{"inner/"});
    EXPECT_TRUE(testsupport::removeTree(p.files, p.at("to")));
    EXPECT_EQ(p.kind("to"), PathKind::absent);
  }
}

#ifndef _WIN32
// A folder from outside (a restored backup, a shared folder) may hold what is not a
// plain file: each is listed as other, never opened (a pipe would hold the open for
// good, a link to /dev/zero has no end), and a file is never created through a link.
TEST(NativeFileSystem, OnlyPlainFilesOpenAndLinksAndPipesAreListedAsOther) {
  TempFolder temp;
  ASSERT_FALSE(temp.path().empty());
  std::string base = utf16ToUtf8(temp.path());
  std::replace(base.begin(), base.end(), '\\', '/');
  FileSystem& files = nativeFileSystem();
  const Content bytes{1, 2, 3};
  ASSERT_EQ(writeWholeFile(files, temp / "plain.bin", bytes.data(), 3), 0u);
  ASSERT_EQ(writeWholeFile(files, temp / "target.bin", bytes.data(), 3), 0u);
  ASSERT_EQ(::mkfifo((base + "/pipe.bin").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("/dev/zero", (base + "/zero.bin").c_str()), 0);
  ASSERT_EQ(::symlink((base + "/target.bin").c_str(), (base + "/link.bin").c_str()), 0);
  ASSERT_EQ(::symlink(base.c_str(), (base + "/linked folder").c_str()), 0);
  ASSERT_EQ(files.makeFolder(temp / "folder"), 0u);

  std::vector<FolderEntry> entries;
  ASSERT_EQ(files.list(temp.path(), entries), 0u);
  std::vector<std::string> listed;
  for (const FolderEntry& e : entries) {
    listed.push_back(ascii(e.name) + (e.isFile() ? " file" : e.folder ? " folder" : " other"));
  }
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{"folder folder", "link.bin other", "linked folder other",
                                              "pipe.bin other", "plain.bin file", "target.bin file",
                                              "zero.bin other"}));

  struct Case {
    const char* name;
    FileSystem::OpenMode mode;
    bool opens;
  };
  const Case cases[] = {
      {"plain.bin", FileSystem::OpenMode::read, true},
      {"link.bin", FileSystem::OpenMode::read, true},  // a link to a plain file reads it
      {"pipe.bin", FileSystem::OpenMode::read, false},
      {"zero.bin", FileSystem::OpenMode::read, false},
      {"folder", FileSystem::OpenMode::read, false},
      {"pipe.bin", FileSystem::OpenMode::create, false},
      {"link.bin", FileSystem::OpenMode::create, false},
  };
  for (const Case& c : cases) {
    const bool prompt = testsupport::runsWithoutWaitingOnPipe(base + "/pipe.bin", [&] {
      std::unique_ptr<File> file;
      EXPECT_EQ(files.open(temp / c.name, c.mode, file) == 0, c.opens)
          << c.name << (c.mode == FileSystem::OpenMode::read ? " read" : " created");
    });
    EXPECT_TRUE(prompt) << c.name << ": the open waited on the pipe";
  }
  Content back;
  EXPECT_EQ(readWholeFile(files, temp / "target.bin", back), 0u);
  EXPECT_EQ(back, bytes) << "emptied through a link";
}
#endif

#ifdef _WIN32
// What differs on Windows: device names and named pipes open as no disk file, and a link
// (a reparse point) is listed as other. None is ever opened as a file of a workspace.
TEST(NativeFileSystem, DevicesPipesAndReparsePointsAreNoFilesOnWindows) {
  TempFolder temp;
  ASSERT_FALSE(temp.path().empty());
  FileSystem& files = nativeFileSystem();
  const Content bytes{1, 2, 3};
  ASSERT_EQ(writeWholeFile(files, temp / "plain.bin", bytes.data(), 3), 0u);
  ASSERT_EQ(files.makeFolder(temp / "folder"), 0u);
  const std::wstring pipeName = L"\\\\.\\pipe\\quillora_file_layer_" + std::to_wstring(GetCurrentProcessId());
  HANDLE pipe = CreateNamedPipeW(pipeName.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 64, 64, 0, nullptr);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE);

  struct Case {
    const char* what;
    Utf16String path;
    FileSystem::OpenMode mode;
    bool opens;
  };
  const Case cases[] = {
      {"a plain file", temp / "plain.bin", FileSystem::OpenMode::read, true},
      {"the NUL device", u16("NUL"), FileSystem::OpenMode::read, false},
      {"the NUL device, created", u16("NUL"), FileSystem::OpenMode::create, false},
      {"a named pipe", Utf16String(pipeName.begin(), pipeName.end()), FileSystem::OpenMode::read, false},
      {"a folder", temp / "folder", FileSystem::OpenMode::read, false},
  };
  for (const Case& c : cases) {
    std::unique_ptr<File> file;
    EXPECT_EQ(files.open(c.path, c.mode, file) == 0, c.opens) << c.what;
  }
  CloseHandle(pipe);

  // A link, where the system lets this process make one.
  const Utf16String link = temp / "link.bin";
  const std::wstring linkPath(link.begin(), link.end());
  const Utf16String target = temp / "plain.bin";
  const std::wstring targetPath(target.begin(), target.end());
  if (!CreateSymbolicLinkW(linkPath.c_str(), targetPath.c_str(), 0)) {
    GTEST_SKIP() << "no symbolic links here (error " << GetLastError() << ")";
  }
  std::vector<FolderEntry> entries;
  ASSERT_EQ(files.list(temp.path(), entries), 0u);
  for (const FolderEntry& e : entries) {
    if (ascii(e.name) == "link.bin") {
      EXPECT_TRUE(e.other && !e.isFile() && !e.folder) << "a link is listed as other";
    }
  }
}
#endif

TEST(MemoryFileSystemCrash, AWholeFileWriteStoppedAnywhereLeavesTheOldOrTheNewContent) {
  const Content before{1, 1, 1, 1}, after{2, 2, 2, 2, 2, 2};
  int points = 0;
  for (bool powerCut : {false, true}) {
    for (int k = 1;; ++k) {
      MemoryFileSystem files;
      files.putFolder("M");
      ASSERT_EQ(writeWholeFile(files, u16("M\\f"), before.data(), 4), 0u);
      files.crashAt(k);
      writeWholeFile(files, u16("M\\f"), after.data(), 6);
      if (!files.crashed()) break;
      ++points;
      files.recover(powerCut);
      const Content now = files.content("M\\f");
      EXPECT_TRUE(now == before || now == after) << "point " << k << (powerCut ? " after a power cut" : "");
    }
  }
  // Create, write, flush and replace, each stopped by a crash and by a power cut.
  EXPECT_EQ(points, 8);
}

// Files written and closed, flushed together: both layers can, a missing one is an
// error, and an empty list only says that they can. In memory what was flushed survives
// a power cut, and what was written after it does not.
TEST_F(FileSystemTest, FilesWrittenAndClosedAreFlushedTogether) {
  for (const Place& p : places()) {
    SCOPED_TRACE(p.name);
    const Content bytes(5000, 0x33);
    std::vector<Utf16String> paths;
    for (const char* name : {"a.bin", "b.bin", "c.bin"}) {
      std::unique_ptr<File> file;
      ASSERT_EQ(p.files.open(p.at(name), FileSystem::OpenMode::create, file), 0u);
      ASSERT_EQ(file->write(bytes.data(), static_cast<uint32_t>(bytes.size())), 0u);
      paths.push_back(p.at(name));
    }
    EXPECT_EQ(p.files.flushFiles({}), 0u);
    EXPECT_EQ(p.files.flushFiles(paths), 0u);
    EXPECT_TRUE(isNotFound(p.files.flushFiles({p.at("a.bin"), p.at("none.bin")})));
  }
  std::unique_ptr<File> file;
  ASSERT_EQ(memory_.open(u16("M\\a.bin"), FileSystem::OpenMode::create, file), 0u);
  const Content later{9, 9};
  ASSERT_EQ(file->write(later.data(), 2), 0u);
  file.reset();
  memory_.crashAt(1);
  memory_.remove(u16("M\\none.bin"));
  memory_.recover(true);
  EXPECT_EQ(memory_.content("M\\a.bin"), Content{}) << "written after the flush";
  EXPECT_EQ(memory_.content("M\\b.bin"), Content(5000, 0x33));
}

// A disk that fills: a write stores what still fits and fails as a full disk does, and
// what is removed makes room again.
TEST(MemoryFileSystemCapacity, AWriteBeyondTheCapacityStoresWhatFitsAndFailsAsAFullDisk) {
  MemoryFileSystem files;
  files.putFolder("M");
  files.setCapacity(10);
  std::unique_ptr<File> file;
  ASSERT_EQ(files.open(u16("M\\a.bin"), FileSystem::OpenMode::create, file), 0u);
  const Content bytes(8, 1);
  EXPECT_EQ(file->write(bytes.data(), 8), 0u);
  EXPECT_EQ(file->write(bytes.data(), 8), kErrorDiskFull);
  EXPECT_EQ(files.used(), 10);
  EXPECT_EQ(files.content("M\\a.bin").size(), 10u);
  file.reset();
  EXPECT_EQ(files.remove(u16("M\\a.bin")), 0u);
  EXPECT_EQ(writeWholeFile(files, u16("M\\b.bin"), bytes.data(), 8), 0u);
}

// The crash tests of the stores lean on this: a file put in place is taken back by a
// power cut until its folder is flushed (or kept, with every one put in place before
// it), and a crash alone takes nothing back, not even from a power cut that comes later.
TEST(MemoryFileSystemCrash, APowerCutTakesBackTheFilesPutInPlaceSinceTheirFolderWasLastFlushed) {
  const Content before{1, 1, 1, 1}, after{2, 2, 2, 2, 2, 2};
  struct Case {
    const char* what;
    bool flushFolder;
    bool powerCut;
    Content old, fresh;  // what M\old.bin and M\new.bin then hold ({} for none)
    bool crashFirst = false;  // a crash without a power cut comes before
    size_t renamesKept = 0;   // by the power cut
  };
  const Case kCases[] = {
      {"a power cut before the folder flush", false, true, before, {}},
      {"a crash before the folder flush", false, false, after, after},
      {"a power cut after the folder flush", true, true, after, after},
      {"a crash, then a power cut before the folder flush", false, true, before, {}, true},
      // Renames reach the disk in order: the first may stay without the second.
      {"a power cut that keeps the first rename", false, true, after, {}, false, 1},
      {"a power cut that keeps both renames", false, true, after, after, false, 2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem files;
    files.putFolder("M");
    files.putFolder("M\\other");
    ASSERT_EQ(writeWholeFile(files, u16("M\\old.bin"), before.data(), 4), 0u);
    ASSERT_EQ(putWholeFile(files, u16("M\\old.bin"), after.data(), 6), 0u);
    ASSERT_EQ(putWholeFile(files, u16("M\\new.bin"), after.data(), 6), 0u);
    // Another folder's flush does not count.
    ASSERT_EQ(files.flushFolder(u16("M\\other")), 0u);
    if (c.flushFolder) ASSERT_EQ(files.flushFolder(u16("M")), 0u);
    if (c.crashFirst) {
      files.crashAt(1);
      files.flushFolder(u16("M\\other"));
      ASSERT_TRUE(files.crashed());
      files.recover(false);
    }
    files.crashAt(1);
    files.remove(u16("M\\old.bin"));
    ASSERT_TRUE(files.crashed());
    EXPECT_EQ(files.unflushedRenames(), c.flushFolder ? 0u : 2u);
    files.recover(c.powerCut, c.renamesKept);
    EXPECT_EQ(files.content("M\\old.bin"), c.old);
    EXPECT_EQ(files.has("M\\new.bin"), !c.fresh.empty());
    EXPECT_EQ(files.content("M\\new.bin"), c.fresh);
    // The scratch file comes back with what was flushed into it: junk a store removes.
    std::vector<std::string> names{c.fresh.empty() ? "new.bin.tmp" : "new.bin", "old.bin"};
    if (c.old == before) names.push_back("old.bin.tmp");
    EXPECT_EQ(files.filesIn("M"), names);
  }
}

}  // namespace
}  // namespace quillora::os
