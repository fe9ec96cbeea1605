#include "platform/dataspace/CommitLog.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "os/FileSystemTestSupport.h"
#include "platform/ByteOrder.h"

namespace quillora {
namespace dataspace {
namespace {

using os::testsupport::MemoryFileSystem;
using os::testsupport::u16;
using Commit = CommitLog::Commit;

const char kFolder[] = "W\\doc_edit";
const char kPath[] = "W\\doc_edit\\commit.log";

std::vector<uint8_t> bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// A stroke's commit: its object, page and version records and the history.
Commit strokeCommit(int64_t object) {
  const std::string id = std::to_string(object);
  return {{id + ".object.bin", bytes("object " + id)},
          {std::to_string(object + 1) + ".page.bin", bytes("page")},
          {std::to_string(object + 2) + ".document.bin", std::vector<uint8_t>(300, 0x5A)},
          {"history.bin", bytes("history after " + id)}};
}

bool sameCommit(const Commit& a, const Commit& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].name != b[i].name || a[i].data != b[i].data || a[i].removed != b[i].removed) return false;
  }
  return true;
}

class CommitLogTest : public ::testing::Test {
 protected:
  CommitLogTest() {
    files_.putFolder("W");
    files_.putFolder(kFolder);
  }
  CommitLog::Contents read() {
    CommitLog::Contents contents;
    EXPECT_EQ(CommitLog::read(files_, u16(kPath), contents), 0u);
    return contents;
  }

  MemoryFileSystem files_;
};

TEST_F(CommitLogTest, CommitsReadBackWholeInTheOrderAppended) {
  CommitLog log(files_, u16(kFolder), u16(kPath));
  EXPECT_EQ(read().commits.size(), 0u) << "no log is an empty one";
  const Commit removals = {{"9.object.bin", {}, true}, {"10.page.bin", {}, true}};
  const std::vector<Commit> commits = {strokeCommit(9), {{"history.bin", {}}}, removals, strokeCommit(12)};
  for (const Commit& commit : commits) ASSERT_EQ(log.append(commit), 0u);
  const CommitLog::Contents contents = read();
  ASSERT_EQ(contents.commits.size(), commits.size());
  for (size_t i = 0; i < commits.size(); ++i) EXPECT_TRUE(sameCommit(contents.commits[i], commits[i])) << i;
  EXPECT_EQ(contents.ignoredBytes, 0);
  EXPECT_EQ(log.size(), static_cast<int64_t>(files_.content(kPath).size()));
}

// The first append makes the log and puts its name on the disk; every later one costs
// the one flush of the log.
TEST_F(CommitLogTest, ACommitCostsOneFlushOnceTheLogIsThere) {
  CommitLog log(files_, u16(kFolder), u16(kPath));
  std::vector<std::string> steps;
  files_.failWith = [&](MemoryFileSystem::Op op, const std::string&) -> os::OsError {
    const char* const kNames[] = {"create", "write", "flush", "replace", "move", "remove", "makeFolder",
                                  "removeFolder", "rename", "flushFolder"};
    steps.push_back(kNames[static_cast<int>(op)]);
    return 0;
  };
  ASSERT_EQ(log.append(strokeCommit(9)), 0u);
  EXPECT_EQ(steps, (std::vector<std::string>{"create", "write", "flush", "flushFolder"}));
  for (int64_t id : {12, 15}) {
    steps.clear();
    ASSERT_EQ(log.append(strokeCommit(id)), 0u);
    EXPECT_EQ(steps, (std::vector<std::string>{"write", "flush"})) << id;
  }
}

// An append without its flush is only written, on a new log too: the next flushed one
// puts both on the disk, with the new log's name.
TEST_F(CommitLogTest, AnUnflushedAppendReachesTheDiskWithTheNextFlushedOne) {
  CommitLog log(files_, u16(kFolder), u16(kPath));
  const Commit removals = {{"9.object.bin", {}, true}};
  ASSERT_EQ(log.append(removals, false), 0u);
  EXPECT_EQ(read().commits.size(), 1u) << "written";
  MemoryFileSystem powerCut = files_.clone();
  powerCut.recover(true);
  CommitLog::Contents contents;
  ASSERT_EQ(CommitLog::read(powerCut, u16(kPath), contents), 0u);
  EXPECT_EQ(contents.commits.size(), 0u) << "not flushed";
  std::vector<std::string> steps;
  files_.failWith = [&](MemoryFileSystem::Op op, const std::string&) -> os::OsError {
    if (op == MemoryFileSystem::Op::flush) steps.push_back("flush");
    if (op == MemoryFileSystem::Op::flushFolder) steps.push_back("flushFolder");
    return 0;
  };
  ASSERT_EQ(log.append(strokeCommit(12)), 0u);
  EXPECT_EQ(steps, (std::vector<std::string>{"flush", "flushFolder"}));
  files_.failWith = nullptr;
  powerCut = files_.clone();
  powerCut.recover(true);
  ASSERT_EQ(CommitLog::read(powerCut, u16(kPath), contents), 0u);
  ASSERT_EQ(contents.commits.size(), 2u);
  EXPECT_TRUE(sameCommit(contents.commits[0], removals));
}

// Whatever a crash or a power cut leaves of a log, a reader finds the commits before the
// one cut off, each whole, and nothing of the cut one unless it is whole.
TEST_F(CommitLogTest, ATornOrDamagedTailIsIgnoredAndEverythingBeforeItKept) {
  CommitLog log(files_, u16(kFolder), u16(kPath));
  ASSERT_EQ(log.append(strokeCommit(9)), 0u);
  const size_t first = files_.content(kPath).size();
  ASSERT_EQ(log.append(strokeCommit(12)), 0u);
  const std::vector<uint8_t> whole = files_.content(kPath);

  // Cut anywhere in the second frame.
  for (size_t length = first; length < whole.size(); ++length) {
    const CommitLog::Contents contents = CommitLog::parse(std::vector<uint8_t>(whole.begin(), whole.begin() + length));
    ASSERT_EQ(contents.commits.size(), 1u) << "cut at " << length;
    EXPECT_TRUE(sameCommit(contents.commits[0], strokeCommit(9)));
    EXPECT_EQ(contents.ignoredBytes, static_cast<int64_t>(length - first));
  }

  struct Damage {
    const char* what;
    size_t at;  // offset in the second frame
  };
  const Damage kDamages[] = {
      {"the magic", 0}, {"the length", 5}, {"the checksum", 10}, {"the count", 12}, {"a name", 19},
      {"the content", 40}, {"the last byte", whole.size() - first - 1},
  };
  for (const Damage& d : kDamages) {
    std::vector<uint8_t> damaged = whole;
    damaged[first + d.at] ^= 0x10;
    const CommitLog::Contents contents = CommitLog::parse(damaged);
    ASSERT_EQ(contents.commits.size(), 1u) << d.what;
    EXPECT_EQ(contents.ignoredBytes, static_cast<int64_t>(whole.size() - first)) << d.what;
  }
  // Bytes after a torn frame are never read as commits, even a whole frame.
  std::vector<uint8_t> afterTorn(whole.begin(), whole.begin() + first + 7);
  const std::vector<uint8_t> later = CommitLog::frame(strokeCommit(15));
  afterTorn.insert(afterTorn.end(), later.begin(), later.end());
  EXPECT_EQ(CommitLog::parse(afterTorn).commits.size(), 1u);
}

// A name that is not a record's or history.bin is never written, and a frame that names
// one (with a right checksum) is damage: it could name a file outside the workspace.
TEST_F(CommitLogTest, OnlyTheStoresOwnFileNamesAreLogged) {
  // A frame of one file of that name and content "x", made by hand, checksum and all.
  const auto forge = [](const std::string& name) {
    const std::vector<uint8_t> frame = CommitLog::frame({{"history.bin", bytes("x")}});
    std::vector<uint8_t> forged(frame.begin(), frame.begin() + 16);
    forged.push_back(0);
    forged.push_back(static_cast<uint8_t>(name.size()));
    forged.insert(forged.end(), name.begin(), name.end());
    forged.insert(forged.end(), frame.end() - 5, frame.end());
    const uint32_t payload = static_cast<uint32_t>(forged.size() - CommitLog::kFrameHeadSize);
    putUInt32BE(forged.data(), 4, payload);
    putUInt32BE(forged.data(), 8,
                static_cast<uint32_t>(crc32(crc32(0L, nullptr, 0), forged.data() + CommitLog::kFrameHeadSize, payload)));
    return forged;
  };
  ASSERT_EQ(CommitLog::parse(forge("12.page.bin")).commits.size(), 1u) << "the forgery itself";
  const char* const kRefused[] = {"..\\1.object.bin", "1.object.bin\\..", "C:\\x.bin", "/etc/passwd", "01.page.bin",
                                  "history.bin.tmp", "commit.log", "1.briefpage.bin", ""};
  for (const char* name : kRefused) {
    EXPECT_FALSE(CommitLog::isEntryName(name)) << name;
    EXPECT_TRUE(CommitLog::frame({{name, bytes("x")}}).empty()) << name;
    EXPECT_EQ(CommitLog::parse(forge(name)).commits.size(), 0u) << name;
  }
  for (const char* name : {"history.bin", "1.document.bin", "42.page.bin", "7.object.bin", "8.resource.bin"}) {
    EXPECT_TRUE(CommitLog::isEntryName(name)) << name;
  }
}

// Stopped at each write point of an append, as by a crash or a power cut: the log then
// holds the commits before it, and the new one only whole. A failed append leaves the
// log taking nothing more until it is emptied (after a checkpoint).
TEST_F(CommitLogTest, AnAppendStoppedAtAnyWritePointLeavesTheCommitsBeforeItWhole) {
  for (int64_t point = 1;; ++point) {
    bool stopped = false;
    for (const bool powerCut : {false, true}) {
      MemoryFileSystem files;
      files.putFolder("W");
      files.putFolder(kFolder);
      CommitLog log(files, u16(kFolder), u16(kPath));
      ASSERT_EQ(log.append(strokeCommit(9)), 0u);
      files.crashAt(point);
      const bool failed = log.append(strokeCommit(12)) != 0;
      stopped = files.crashed();
      files.recover(powerCut);
      if (!stopped) {
        EXPECT_FALSE(failed);
        break;
      }
      SCOPED_TRACE((powerCut ? "power cut at point " : "crash at point ") + std::to_string(point));
      EXPECT_TRUE(failed);
      CommitLog::Contents contents;
      ASSERT_EQ(CommitLog::read(files, u16(kPath), contents), 0u);
      ASSERT_GE(contents.commits.size(), 1u);
      EXPECT_LE(contents.commits.size(), 2u);
      EXPECT_TRUE(sameCommit(contents.commits[0], strokeCommit(9)));
      EXPECT_NE(log.append(strokeCommit(15)), 0u) << "an append after a torn one";
      ASSERT_EQ(log.empty(), 0u);
      ASSERT_EQ(log.append(strokeCommit(15)), 0u);
      ASSERT_EQ(CommitLog::read(files, u16(kPath), contents), 0u);
      ASSERT_EQ(contents.commits.size(), 1u);
      EXPECT_TRUE(sameCommit(contents.commits[0], strokeCommit(15)));
    }
    if (!stopped) break;
  }
}

// After a checkpoint: emptied, the log reads as no commits even after a power cut; removed,
// the folder holds no log, and the next append makes it again with its name on the disk.
TEST_F(CommitLogTest, EmptiedOrRemovedTheLogHoldsNoCommitAndTakesTheNextOne) {
  CommitLog log(files_, u16(kFolder), u16(kPath));
  ASSERT_EQ(log.append(strokeCommit(9)), 0u);
  ASSERT_EQ(log.empty(), 0u);
  files_.recover(true);
  EXPECT_EQ(read().commits.size(), 0u);
  EXPECT_EQ(log.size(), 0);
  ASSERT_EQ(log.append(strokeCommit(12)), 0u);
  ASSERT_EQ(read().commits.size(), 1u);

  ASSERT_EQ(log.remove(), 0u);
  EXPECT_FALSE(files_.has(kPath));
  EXPECT_EQ(log.remove(), 0u) << "removing no log";
  ASSERT_EQ(log.append(strokeCommit(15)), 0u);
  files_.recover(true);
  ASSERT_EQ(read().commits.size(), 1u);
  EXPECT_TRUE(sameCommit(read().commits[0], strokeCommit(15)));
}

}  // namespace
}  // namespace dataspace
}  // namespace quillora
