// Archives of a folder's files: real files in a scratch folder (the archive is left as
// folder.zip for Linux unzip to check), and in memory for what a failing disk or a
// changed folder must give.
#include "platform/zip/ZipFolder.h"

#include <atomic>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "os/AnsiText.h"
#include "os/CreateDirectories.h"
#include "os/FileSystemTestSupport.h"
#include "os/WholeFile.h"

#include <minizip/unzip.h>

namespace quillora {
namespace zip {
namespace {

using os::testsupport::MemoryFileSystem;
using os::testsupport::TempFolder;
using os::testsupport::u16;
using Content = std::vector<uint8_t>;

Content pattern(size_t size) {
  Content out(size);
  for (size_t i = 0; i < size; ++i) out[i] = static_cast<uint8_t>(i * 7 + i / 251);
  return out;
}

TEST(ZipFolder, PacksTheFilesOfAFolderIntoAnArchiveThatReadsBackWhole) {
  TempFolder temp;
  ASSERT_FALSE(temp.path().empty());
  os::FileSystem& files = os::nativeFileSystem();
  ASSERT_EQ(os::createDirectories(files, temp / "notes\\inner"), 1);
  // More than one block of 16 KB, and a small file; bytes that do not deflate, more than
  // the archive gathers for one write, so that its entry's header is written again on the
  // disk, not in memory.
  const Content big = pattern(40000), small{1, 2, 3};
  Content noise(300000);
  uint32_t seed = 1;
  for (uint8_t& b : noise) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<uint8_t>(seed >> 23);
  }
  ASSERT_EQ(os::writeWholeFile(files, temp / "notes\\big.bin", big.data(), 40000), 0u);
  ASSERT_EQ(os::writeWholeFile(files, temp / "notes\\noise.bin", noise.data(), 300000), 0u);
  ASSERT_EQ(os::writeWholeFile(files, temp / "notes\\small.bin", small.data(), 3), 0u);
  ASSERT_EQ(os::writeWholeFile(files, temp / "notes\\inner\\skipped.bin", small.data(), 3), 0u);

  std::atomic<int32_t> progress{-1};
  EXPECT_EQ(zipFolder(files, CString(temp / "notes\\"), CString(temp / "notes.zip"), &progress), 1);
  EXPECT_EQ(progress.load(), 100);
  EXPECT_TRUE(zipHoldsFolder(files, CString(temp / "notes.zip"), CString(temp / "notes\\")));

  // For Linux unzip: this folder is the test's working folder.
  Content archive;
  ASSERT_EQ(os::readWholeFile(files, temp / "notes.zip", archive), 0u);
  ASSERT_EQ(os::writeWholeFile(files, u16("folder.zip"), archive.data(), static_cast<uint32_t>(archive.size())), 0u);
}

// A folder without files (a subfolder is no file) gives an archive of its end record
// alone, which the backup reads back and which holds the folder until a file comes. It
// is left as empty.zip for Linux unzip and python's zipfile.
TEST(ZipFolder, AFolderWithoutFilesGivesAnEmptyArchiveThatReadsBack) {
  TempFolder temp;
  ASSERT_FALSE(temp.path().empty());
  os::FileSystem& files = os::nativeFileSystem();
  ASSERT_EQ(os::createDirectories(files, temp / "notes\\inner"), 1);
  std::atomic<int32_t> progress{-1};
  EXPECT_EQ(verifiedZipFolder(files, CString(temp / "notes\\"), CString(temp / "empty.zip"), &progress), 1);
  EXPECT_EQ(progress.load(), 100);
  Content archive;
  ASSERT_EQ(os::readWholeFile(files, temp / "empty.zip", archive), 0u);
  EXPECT_EQ(archive.size(), 22u);
  EXPECT_TRUE(isEmptyArchive(files, CString(temp / "empty.zip")));
  EXPECT_TRUE(zipHoldsFolder(files, CString(temp / "empty.zip"), CString(temp / "notes\\")));
  const Content note{1};
  ASSERT_EQ(os::writeWholeFile(files, temp / "notes\\n.page.bin", note.data(), 1), 0u);
  EXPECT_FALSE(zipHoldsFolder(files, CString(temp / "empty.zip"), CString(temp / "notes\\")));
  ASSERT_EQ(os::writeWholeFile(files, u16("empty.zip"), archive.data(), static_cast<uint32_t>(archive.size())), 0u);
}

TEST(ZipFolder, AnEmptyArchiveIsAWholeEndRecordWithNothingBeforeIt) {
  const Content end = {'P', 'K', 5, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const auto with = [&end](size_t at, uint8_t value, const Content& after = {}) {
    Content out = end;
    out[at] = value;
    out.insert(out.end(), after.begin(), after.end());
    return out;
  };
  MemoryFileSystem files;
  files.putFolder("D");
  ASSERT_EQ(zipFolder(files, CString(u16("D\\")), CString(u16("D\\empty.zip")), nullptr), 1);
  const Content written = files.content("D\\empty.zip");
  files.put("D\\n.bin", {1});
  ASSERT_EQ(zipFolder(files, CString(u16("D\\")), CString(u16("D\\one.zip")), nullptr), 1);
  struct Case {
    const char* what;
    Content bytes;
    bool empty;
  };
  const Case kCases[] = {
      {"as the backup writes it", written, true},
      {"with a comment", with(20, 2, {'h', 'i'}), true},
      {"a comment cut short", with(20, 3, {'h', 'i'}), false},
      {"one entry counted", with(10, 1), false},
      {"a directory offset", with(16, 1), false},
      {"another signature", with(3, 5), false},
      {"cut short", Content(end.begin(), end.end() - 1), false},
      {"bytes before it", [&end] {
         Content out = {0};
         out.insert(out.end(), end.begin(), end.end());
         return out;
       }(), false},
      {"an archive with an entry", files.content("D\\one.zip"), false},
  };
  EXPECT_EQ(written, end);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    files.put("D\\a.zip", c.bytes);
    EXPECT_EQ(isEmptyArchive(files, CString(u16("D\\a.zip"))), c.empty);
  }
  EXPECT_FALSE(isEmptyArchive(files, CString(u16("D\\none.zip"))));
}

class ZipFolderInMemory : public ::testing::Test {
 protected:
  void SetUp() override {
    files_.putFolder("W");
    files_.putFolder("W\\f");
    files_.put("W\\f\\a.bin", pattern(1000));
    files_.put("W\\f\\b.bin", {9, 9});
  }
  int zip() { return zipFolder(files_, CString(u16("W\\f\\")), CString(u16("W\\out.zip")), nullptr); }
  bool holds() { return zipHoldsFolder(files_, CString(u16("W\\out.zip")), CString(u16("W\\f"))); }
  int verifiedZip(os::FileSystem& files) {
    return verifiedZipFolder(files, CString(u16("W\\f\\")), CString(u16("W\\out.zip")), nullptr);
  }

  MemoryFileSystem files_;
};

// The progress as each file is opened for packing: file i of n starts at i x 100 / n,
// and 100 comes only with the archive in place (what the backup window's overlay shows).
class ProgressWitness : public os::FileSystem {
 public:
  ProgressWitness(os::FileSystem& files, const std::atomic<int32_t>& progress) : files_(files), progress_(progress) {}
  std::vector<int32_t> seen;

  os::OsError open(os::Utf16View path, OpenMode mode, std::unique_ptr<os::File>& out) override {
    if (mode == OpenMode::read && path.find(u16("\\f\\")) != os::Utf16View::npos) seen.push_back(progress_.load());
    return files_.open(path, mode, out);
  }
  os::OsError replace(os::Utf16View from, os::Utf16View to) override { return files_.replace(from, to); }
  os::OsError rename(os::Utf16View from, os::Utf16View to) override { return files_.rename(from, to); }
  os::OsError flushFolder(os::Utf16View folder) override { return files_.flushFolder(folder); }
  os::OsError move(os::Utf16View from, os::Utf16View to) override { return files_.move(from, to); }
  os::OsError remove(os::Utf16View path) override { return files_.remove(path); }
  os::OsError makeFolder(os::Utf16View path) override { return files_.makeFolder(path); }
  os::OsError removeFolder(os::Utf16View path) override { return files_.removeFolder(path); }
  os::OsError kindOf(os::Utf16View path, os::PathKind& kind) override { return files_.kindOf(path, kind); }
  os::OsError list(os::Utf16View folder, std::vector<os::FolderEntry>& out) override {
    return files_.list(folder, out);
  }

 private:
  os::FileSystem& files_;
  const std::atomic<int32_t>& progress_;
};

TEST_F(ZipFolderInMemory, ProgressStepsByFileAndEndsAtHundredWithTheArchiveInPlace) {
  files_.put("W\\f\\c.bin", {1});
  files_.put("W\\f\\d.bin", {2});
  std::atomic<int32_t> progress{-1};
  ProgressWitness witness(files_, progress);
  ASSERT_EQ(zipFolder(witness, CString(u16("W\\f\\")), CString(u16("W\\out.zip")), &progress), 1);
  EXPECT_EQ(witness.seen, (std::vector<int32_t>{0, 25, 50, 75}));
  EXPECT_EQ(progress.load(), 100);
}

TEST_F(ZipFolderInMemory, AnArchiveThatCannotBeWrittenWholeIsNotPutInPlace) {
  for (const bool verified : {false, true}) {
    SCOPED_TRACE(verified ? "verifiedZipFolder" : "zipFolder");
    files_.put("W\\out.zip", {'o', 'l', 'd'});
    // Every operation on the archive fails in turn, as a full disk would stop it.
    for (int failing = 1;; ++failing) {
      int seen = 0;
      files_.failWith = [&](MemoryFileSystem::Op, const std::string&) -> os::OsError {
        return ++seen == failing ? os::kErrorDiskFull : 0;
      };
      const int result = verified ? verifiedZip(files_) : zip();
      files_.failWith = nullptr;
      if (seen < failing) {
        EXPECT_EQ(result, 1);
        break;
      }
      SCOPED_TRACE("failing operation " + std::to_string(failing));
      EXPECT_EQ(result, 0);
      EXPECT_EQ(files_.content("W\\out.zip"), (Content{'o', 'l', 'd'}));
      EXPECT_EQ(files_.filesIn("W"), std::vector<std::string>{"out.zip"});
    }
    EXPECT_TRUE(holds());
  }
}

// A kill at any point of a backup, with or without the disk's cache lost: the archive's
// place holds the older archive or the whole new one, and the folder is as it was.
TEST_F(ZipFolderInMemory, AKillAtAnyPointOfABackupLeavesTheOlderArchiveOrTheWholeNewOne) {
  for (const bool powerCut : {false, true}) {
    for (int64_t point = 1;; ++point) {
      files_ = MemoryFileSystem();
      SetUp();
      files_.put("W\\out.zip", {'o', 'l', 'd'});
      files_.crashAt(point);
      const int result = verifiedZip(files_);
      if (!files_.crashed()) {
        EXPECT_EQ(result, 1);
        EXPECT_TRUE(holds());
        break;
      }
      SCOPED_TRACE("killed at point " + std::to_string(point) + (powerCut ? ", power cut" : ""));
      files_.recover(powerCut);
      EXPECT_TRUE(files_.content("W\\out.zip") == (Content{'o', 'l', 'd'}) || holds());
      EXPECT_EQ(files_.content("W\\f\\a.bin"), pattern(1000));
      EXPECT_EQ(files_.content("W\\f\\b.bin"), (Content{9, 9}));
    }
  }
}

// The disk as the backup meets it: a file that cannot be read, or that changed after the
// folder was listed; the archive's bytes damaged or cut short when they are read back.
class Tampering : public os::FileSystem {
 public:
  explicit Tampering(MemoryFileSystem& files) : files_(files) {}
  std::string unreadable;  // a file that does not open for reading
  std::string changed;     // a file whose content becomes newContent once the folder was listed
  Content newContent;
  int64_t damageAt = -1;      // the byte of the archive read back that comes back flipped
  int64_t damageFromEnd = 0;  // or the byte this far before its end
  bool cutShort = false;  // the archive reads back without its last 30 bytes

  os::OsError open(os::Utf16View path, OpenMode mode, std::unique_ptr<os::File>& out) override {
    const std::string name = os::utf16ToAnsi(os::Utf16String(path));
    if (mode == OpenMode::read && name == unreadable) return os::kErrorAccessDenied;
    if (const os::OsError error = files_.open(path, mode, out)) return error;
    if (mode == OpenMode::read && name == std::string("W\\out.zip.tmp")) {
      int64_t size = 0;
      out->size(size);
      out = std::make_unique<ReadBack>(std::move(out), damageFromEnd > 0 ? size - damageFromEnd : damageAt,
                                       cutShort ? size - 30 : size);
    }
    return 0;
  }
  os::OsError replace(os::Utf16View from, os::Utf16View to) override { return files_.replace(from, to); }
  os::OsError rename(os::Utf16View from, os::Utf16View to) override { return files_.rename(from, to); }
  os::OsError flushFolder(os::Utf16View folder) override { return files_.flushFolder(folder); }
  os::OsError move(os::Utf16View from, os::Utf16View to) override { return files_.move(from, to); }
  os::OsError remove(os::Utf16View path) override { return files_.remove(path); }
  os::OsError makeFolder(os::Utf16View path) override { return files_.makeFolder(path); }
  os::OsError removeFolder(os::Utf16View path) override { return files_.removeFolder(path); }
  os::OsError kindOf(os::Utf16View path, os::PathKind& kind) override { return files_.kindOf(path, kind); }
  os::OsError list(os::Utf16View folder, std::vector<os::FolderEntry>& out) override {
    const os::OsError error = files_.list(folder, out);
    if (!changed.empty()) files_.put(changed, newContent);
    return error;
  }

 private:
  class ReadBack : public os::File {
   public:
    ReadBack(std::unique_ptr<os::File> file, int64_t damageAt, int64_t end)
        : file_(std::move(file)), damageAt_(damageAt), end_(end) {}
    os::OsError read(void* buffer, uint32_t count, uint32_t& done) override {
      count = static_cast<uint32_t>(std::max<int64_t>(0, std::min<int64_t>(count, end_ - position_)));
      const os::OsError error = file_->read(buffer, count, done);
      if (damageAt_ >= position_ && damageAt_ < position_ + done) {
        static_cast<uint8_t*>(buffer)[damageAt_ - position_] ^= 0x10;
      }
      position_ += done;
      return error;
    }
    os::OsError write(const void* data, uint32_t count) override { return file_->write(data, count); }
    os::OsError seek(int64_t offset) override {
      position_ = offset;
      return file_->seek(offset);
    }
    os::OsError size(int64_t& out) override {
      out = end_;
      return 0;
    }
    os::OsError flush() override { return file_->flush(); }

   private:
    std::unique_ptr<os::File> file_;
    int64_t damageAt_;
    int64_t end_;
    int64_t position_ = 0;
  };

  MemoryFileSystem& files_;
};

TEST_F(ZipFolderInMemory, AVerifiedArchiveTakesItsPlaceOnlyWhenItReadsBackAsEveryFileWasRead) {
  struct Case {
    const char* what;
    void (*tamper)(Tampering&);
    int result;
  };
  const Case kCases[] = {
      {"nothing wrong", [](Tampering&) {}, 1},
      {"a file that cannot be read", [](Tampering& t) { t.unreadable = "W\\f\\a.bin"; }, 0},
      {"a file grown after the listing",
       [](Tampering& t) {
         t.changed = "W\\f\\b.bin";
         t.newContent = {9, 9, 9};
       },
       0},
      {"a file cut after the listing",
       [](Tampering& t) {
         t.changed = "W\\f\\a.bin";
         t.newContent = pattern(999);
       },
       0},
      {"a file changed after the listing, same length",
       [](Tampering& t) {
         t.changed = "W\\f\\b.bin";
         t.newContent = {8, 8};
       },
       1},
      {"a byte of the packed data read back damaged", [](Tampering& t) { t.damageAt = 40; }, 0},
      // The last entry's checksum in the directory: 16 bytes into its 51-byte header, which
      // the 22-byte end record follows.
      {"a checksum in the directory read back damaged", [](Tampering& t) { t.damageFromEnd = 22 + 51 - 16; }, 0},
      {"the archive read back cut short", [](Tampering& t) { t.cutShort = true; }, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    files_ = MemoryFileSystem();
    SetUp();
    files_.put("W\\out.zip", {'o', 'l', 'd'});
    Tampering tampering(files_);
    c.tamper(tampering);
    EXPECT_EQ(verifiedZip(tampering), c.result);
    EXPECT_EQ(files_.filesIn("W"), std::vector<std::string>{"out.zip"});
    if (c.result == 1) {
      // What was read is what the archive holds: the folder as it is now.
      EXPECT_TRUE(holds());
    } else {
      EXPECT_EQ(files_.content("W\\out.zip"), (Content{'o', 'l', 'd'}));
    }
  }
}

TEST_F(ZipFolderInMemory, AnArchiveHoldsTheFolderOnlyWhileEveryFileIsInItByteForByte) {
  struct Case {
    const char* what;
    void (*change)(MemoryFileSystem&);
    bool holds;
  };
  const Case kCases[] = {
      {"unchanged", [](MemoryFileSystem&) {}, true},
      {"a file changed afterwards", [](MemoryFileSystem& f) { f.put("W\\f\\b.bin", {9, 8}); }, false},
      {"a file grown afterwards", [](MemoryFileSystem& f) { f.put("W\\f\\b.bin", {9, 9, 9}); }, false},
      {"a file added afterwards", [](MemoryFileSystem& f) { f.put("W\\f\\c.bin", {}); }, false},
      {"a file removed afterwards", [](MemoryFileSystem& f) { f.erase("W\\f\\a.bin"); }, true},
      {"the archive cut short",
       [](MemoryFileSystem& f) {
         Content z = f.content("W\\out.zip");
         z.resize(z.size() - 30);
         f.put("W\\out.zip", z);
       },
       false},
      {"a byte of the packed data damaged",
       [](MemoryFileSystem& f) {
         Content z = f.content("W\\out.zip");
         z[40] ^= 0x10;
         f.put("W\\out.zip", z);
       },
       false},
      {"no archive", [](MemoryFileSystem& f) { f.erase("W\\out.zip"); }, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    files_ = MemoryFileSystem();
    SetUp();
    ASSERT_EQ(zip(), 1);
    c.change(files_);
    EXPECT_EQ(holds(), c.holds);
  }
}

// The entry names of the archive at a native path, in its order.
std::vector<std::string> entryNames(const std::string& path) {
  std::vector<std::string> names;
  unzFile zip = unzOpen64(path.c_str());
  if (!zip) return names;
  for (int more = unzGoToFirstFile(zip); more == UNZ_OK; more = unzGoToNextFile(zip)) {
    char name[256] = {};
    if (unzGetCurrentFileInfo64(zip, nullptr, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) break;
    names.push_back(name);
  }
  unzClose(zip);
  return names;
}

TEST(ZipFolderTree, PacksTheFilesOfEveryFolderUnderNamesWithSlashes) {
  TempFolder temp;
  ASSERT_FALSE(temp.path().empty());
  os::FileSystem& files = os::nativeFileSystem();
  ASSERT_EQ(os::createDirectories(files, temp / "report\\data\\deep"), 1);
  ASSERT_EQ(os::createDirectories(files, temp / "report\\empty"), 1);
  const Content small{1, 2, 3}, big = pattern(40000);
  for (const char* name : {"report\\viewer.html", "report\\app.js", "report\\data\\Qm8.dat",
                           "report\\data\\cam1.png", "report\\data\\deep\\x.bin"}) {
    ASSERT_EQ(os::writeWholeFile(files, temp / name, big.data(), 40000), 0u);
  }
  ASSERT_EQ(os::writeWholeFile(files, temp / "report.zip", small.data(), 3), 0u);

  ASSERT_EQ(zipFolderTree(files, CString(temp / "report\\"), CString(temp / "report.zip")), 1);
  Content archive;
  ASSERT_EQ(os::readWholeFile(files, temp / "report.zip", archive), 0u);
  std::string native = os::utf16ToAnsi(temp / "report.zip");
#ifndef _WIN32
  std::replace(native.begin(), native.end(), '\\', '/');
#endif
  // A folder's files before its folders; an empty folder gives no entry.
  EXPECT_EQ(entryNames(native), (std::vector<std::string>{"app.js", "viewer.html", "data/Qm8.dat", "data/cam1.png",
                                                          "data/deep/x.bin"}));
  // For Linux unzip: this folder is the test's working folder.
  ASSERT_EQ(os::writeWholeFile(files, u16("tree.zip"), archive.data(), static_cast<uint32_t>(archive.size())), 0u);
}

TEST_F(ZipFolderInMemory, ATreeWithAFileThatCannotBeReadLeavesTheOlderArchive) {
  files_.putFolder("W\\f\\sub");
  files_.put("W\\f\\sub\\c.bin", pattern(300));
  files_.put("W\\out.zip", {'o', 'l', 'd'});
  Tampering tampering(files_);
  tampering.unreadable = "W\\f\\sub\\c.bin";
  EXPECT_EQ(zipFolderTree(tampering, CString(u16("W\\f")), CString(u16("W\\out.zip"))), 0);
  EXPECT_EQ(files_.content("W\\out.zip"), (Content{'o', 'l', 'd'}));
  EXPECT_EQ(files_.filesIn("W"), std::vector<std::string>{"out.zip"});

  tampering.unreadable.clear();
  EXPECT_EQ(zipFolderTree(tampering, CString(u16("W\\f")), CString(u16("W\\out.zip"))), 1);
  EXPECT_EQ(files_.filesIn("W"), std::vector<std::string>{"out.zip"});
  EXPECT_NE(files_.content("W\\out.zip"), (Content{'o', 'l', 'd'}));
}

}  // namespace
}  // namespace zip
}  // namespace quillora
