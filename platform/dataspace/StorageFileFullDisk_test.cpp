// The disk store on a disk that fills. A commit is confirmed once the commit log holds
// it, while its files may still fail in their places; such commits must stay in the
// history across a close and an open on the still full disk (the store shows them, keeps
// the log, takes no new commit and says why) and once space comes back, and nothing may
// end up kept aside in doc_unlisted. On an in-memory file system with a capacity, and
// natively on a small tmpfs that fills (as root, where mounting one is allowed).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#endif

#include "os/FileSystemTestSupport.h"
#include "platform/bitmap/BitmapTestSupport.h"
#include "platform/dataspace/StorageFile.h"
#include "platform/dataspace/StorageFileTestSupport.h"
#include "platform/document/ZlibPngCodec.h"

namespace quillora {
namespace dataspace {
namespace {

using bitmap::testsupport::TraceRecorder;
using os::testsupport::MemoryFileSystem;
using namespace testsupport;

// Trace lines of a new store that say the history did not load whole.
Lines brokenLines(const Lines& traces) {
  Lines out;
  for (const std::string& line : traces) {
    if (line.find("left out") != std::string::npos || line.find("does not load") != std::string::npos ||
        line.find("is missing while") != std::string::npos || line.find("history.bin is broken") != std::string::npos ||
        line.find("kept aside") != std::string::npos || line.find("Broken") != std::string::npos) {
      out.push_back(line);
    }
  }
  return out;
}

class StorageFileFullDiskTest : public ::testing::Test {
 protected:
  document::ZlibPngCodec codec_;
  document::ScopedPngCodec useCodec_{&codec_};
};

// Versions 1 [2], 5 [4: 3], 8 [7: 3 6], then 11 [10: 3 6 9] through the log; then the
// disk has room for `room` more bytes and version 14 [13: 3 6 9 12] is committed: its
// frame reaches the log, its files (history.bin last, rewritten in place) fail where the
// room ends. Closed and opened again on the full disk, and once space came back.
TEST_F(StorageFileFullDiskTest, CommitsTheLogConfirmedOnAFullDiskStayInTheHistory) {
  // Room left after the version's frame: none, half of its records, and all of them
  // but the eight bytes by which history.bin grows.
  enum Room { none, halfTheRecords, allButTheHistory };
  struct Case {
    const char* what;
    Room room;
  };
  const Case kCases[] = {
      {"room for the frame only: history.bin is cut in its place", none},
      {"room for the frame and half of its records", halfTheRecords},
      {"room for the frame and its records: history.bin is cut in its place", allButTheHistory},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem files;
    files.putFolder("W");
    files.putFolder("D");
    DiskWorkspace workspace(files);
    {
      Ptr<StorageFile> store = workspace.open();
      workspace.commit(*store, {3}, 4, {3}, 5, {4});
      workspace.commit(*store, {6}, 7, {3, 6}, 8, {7});
    }
    Ptr<StorageFile> store = workspace.open();
    ASSERT_EQ(workspace.commit(*store, {9}, 10, {3, 6, 9}, 11, {10}), Lines{"History 3 of [1 5 8 11]"});
    store->waitForWrites();
    // The frame and the records of the next commit, measured on a copy with room.
    int64_t frame = 0, records = 0;
    {
      MemoryFileSystem copy = files.clone();
      DiskWorkspace probe(copy);
      Ptr<StorageFile> other = probe.open();  // replays and removes the log: measured from empty
      probe.commit(*other, {12}, 13, {3, 6, 9, 12}, 14, {13});
      other->waitForWrites();
      frame = static_cast<int64_t>(copy.content("W\\doc_edit\\commit.log").size());
      for (const char* name : {"12.object.bin", "13.page.bin", "14.document.bin"}) {
        records += static_cast<int64_t>(copy.content(std::string("W\\doc_edit\\") + name).size());
      }
      ASSERT_GT(frame, records);
    }
    const int64_t room = c.room == none ? 0 : c.room == halfTheRecords ? records / 2 : records + 4;
    files.setCapacity(files.used() + frame + room);
    std::vector<os::OsError> told;
    {
      TraceRecorder trace;
      store->setHeldBackNotice([&told](os::OsError error) { told.push_back(error); });
      EXPECT_EQ(workspace.commit(*store, {12}, 13, {3, 6, 9, 12}, 14, {13}), Lines{"History 4 of [1 5 8 11 14]"});
      store->waitForWrites();
      EXPECT_EQ(told, std::vector<os::OsError>{});
      // The next changes wait for the files of the log: refused, the disk still full,
      // and told once.
      EXPECT_EQ(workspace.commit(*store, {15}, 16, {3, 6, 9, 12, 15}, 17, {16}), Lines{"History 4 of [1 5 8 11 14]"});
      workspace.send(*store, commandWithId(0xF20, 11));
      EXPECT_EQ(store->heldBack(), os::kErrorDiskFull);
      EXPECT_EQ(told, std::vector<os::OsError>{os::kErrorDiskFull});
      store = nullptr;  // its checkpoint fails: the log stays
    }
    EXPECT_TRUE(files.has("W\\doc_edit\\commit.log"));

    // Opened on the full disk: version 14 is there, nothing is changed or kept aside.
    Lines shown;
    {
      TraceRecorder trace;
      store = workspace.open();
      EXPECT_EQ(brokenLines(trace.take()), Lines{});
      EXPECT_EQ(store->heldBack(), os::kErrorDiskFull);
      told.clear();
      store->setHeldBackNotice([&told](os::OsError error) { told.push_back(error); });
      shown = workspace.describeAll(*store);
      ASSERT_GE(shown.size(), 2u);
      EXPECT_EQ(shown[1], "History 4 of [1 5 8 11 14]");
      EXPECT_EQ(workspace.commit(*store, {18}, 19, {3, 6, 9, 12, 18}, 20, {19}), Lines{"History 4 of [1 5 8 11 14]"});
      EXPECT_FALSE(files.has("D\\Quillora3")) << "no loading-error archive";
      EXPECT_EQ(files.filesIn("W\\doc_unlisted"), Lines{});
      EXPECT_TRUE(files.has("W\\doc_edit\\commit.log"));
      EXPECT_EQ(told, std::vector<os::OsError>{os::kErrorDiskFull});
    }

    // Space comes back: the log's commits go in place first, then two new strokes.
    files.setCapacity(-1);
    EXPECT_EQ(workspace.commit(*store, {21}, 22, {3, 6, 9, 12, 21}, 23, {22}), Lines{"History 5 of [1 5 8 11 14 23]"});
    EXPECT_EQ(store->heldBack(), 0u);
    EXPECT_EQ(workspace.commit(*store, {24}, 25, {3, 6, 9, 12, 21, 24}, 26, {25}),
              Lines{"History 6 of [1 5 8 11 14 23 26]"});
    EXPECT_EQ(told, std::vector<os::OsError>{os::kErrorDiskFull});
    const Lines after = workspace.describeAll(*store);
    store = nullptr;
    EXPECT_FALSE(files.has("W\\doc_edit\\commit.log"));
    TraceRecorder trace;
    store = workspace.open();
    EXPECT_EQ(brokenLines(trace.take()), Lines{});
    EXPECT_EQ(workspace.describeAll(*store), after);
    EXPECT_EQ(files.filesIn("W\\doc_unlisted"), Lines{});
    EXPECT_EQ(lostFiles(files, files), Lines{});
  }
}

// A commit log that cannot be read may hold commits newer than every file: the store
// opens on the files, takes no change and leaves the log as it is; once it can be read
// again, the next store replays it.
TEST_F(StorageFileFullDiskTest, ALogThatCannotBeReadIsKeptAndNoChangeIsTaken) {
  MemoryFileSystem files;
  files.putFolder("W");
  files.putFolder("D");
  DiskWorkspace workspace(files);
  {
    Ptr<StorageFile> store = workspace.open();
    workspace.commit(*store, {3}, 4, {3}, 5, {4});
  }
  const std::vector<uint8_t> history = files.content("W\\doc_edit\\history.bin");
  MemoryFileSystem atCrash;
  {
    Ptr<StorageFile> store = workspace.open();
    workspace.commit(*store, {6}, 7, {3, 6}, 8, {7});
    store->waitForWrites();
    atCrash = files.clone();
  }
  // Stopped before history.bin was written in its place; and a folder in the log's place
  // cannot be read as a file.
  atCrash.put("W\\doc_edit\\history.bin", history);
  const std::vector<uint8_t> log = atCrash.content("W\\doc_edit\\commit.log");
  ASSERT_FALSE(log.empty());
  atCrash.erase("W\\doc_edit\\commit.log");
  atCrash.putFolder("W\\doc_edit\\commit.log");
  DiskWorkspace unreadable(atCrash);
  Ptr<StorageFile> store;
  {
    TraceRecorder trace;
    store = unreadable.open();
    const Lines traces = trace.take();
    bool told = false;
    for (const std::string& line : traces) told = told || line.find("cannot be read") != std::string::npos;
    EXPECT_TRUE(told) << ::testing::PrintToString(traces);
  }
  EXPECT_NE(store->heldBack(), 0u);
  EXPECT_EQ(unreadable.send(*store, command(0xF1F))[1], "History 1 of [1 5]");
  EXPECT_EQ(unreadable.commit(*store, {9}, 10, {3, 9}, 11, {10}), Lines{"History 1 of [1 5]"});
  store = nullptr;
  // Nothing of version 8 was taken for left over.
  EXPECT_EQ(atCrash.filesIn("W\\doc_unlisted"), Lines{});
  for (const char* name : {"6.object.bin", "7.page.bin", "8.document.bin"}) {
    EXPECT_TRUE(atCrash.has(std::string("W\\doc_edit\\") + name)) << name;
  }
  // Readable again: replayed, and version 8 is there.
  atCrash.erase("W\\doc_edit\\commit.log");
  atCrash.put("W\\doc_edit\\commit.log", log);
  store = unreadable.open();
  EXPECT_EQ(store->heldBack(), 0u);
  EXPECT_EQ(unreadable.send(*store, command(0xF1F))[1], "History 2 of [1 5 8]");
  store = nullptr;
}

#ifndef _WIN32
// A tmpfs of a few pages mounted over a scratch folder, unmounted with the test; empty
// path when it cannot be mounted (not root, or not allowed here).
class SmallTmpfs {
 public:
  explicit SmallTmpfs(const std::string& path, const char* size) {
    if (::geteuid() != 0) {
      why_ = "not root";
      return;
    }
    const std::string options = std::string("size=") + size;
    if (::mount("tmpfs", path.c_str(), "tmpfs", 0, options.c_str()) != 0) {
      why_ = std::string("mount: ") + std::strerror(errno);
      return;
    }
    path_ = path;
  }
  ~SmallTmpfs() {
    if (!path_.empty()) ::umount2(path_.c_str(), MNT_DETACH);
  }
  SmallTmpfs(const SmallTmpfs&) = delete;
  SmallTmpfs& operator=(const SmallTmpfs&) = delete;

  const std::string& path() const { return path_; }
  const std::string& why() const { return why_; }

 private:
  std::string path_;
  std::string why_;
};

// Writes a file of zeros until the disk is full; its size.
int64_t fillDisk(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return -1;
  std::setvbuf(file, nullptr, _IONBF, 0);
  const std::vector<char> block(512, 0);
  int64_t written = 0;
  for (;;) {
    const size_t n = std::fwrite(block.data(), 1, block.size(), file);
    written += static_cast<int64_t>(n);
    if (n < block.size()) break;
  }
  std::fclose(file);
  return written;
}

// The same on real files: a tmpfs fills while the log has room left in its last page,
// so that commits are confirmed by the log while their files fail in place with ENOSPC.
TEST_F(StorageFileFullDiskTest, OnATmpfsThatFillsTheConfirmedCommitsStayAndComeBackWithSpace) {
  os::testsupport::TempFolder temp;
  ASSERT_FALSE(temp.path().empty());
  std::string root = os::testsupport::ascii(temp.path());
  for (char& c : root) c = c == '\\' ? '/' : c;
  SmallTmpfs disk(root, "96k");
  if (disk.path().empty()) GTEST_SKIP() << "no tmpfs here: " << disk.why();
  const std::string filler = root + "/filler";

  os::FileSystem& native = os::nativeFileSystem();
  DiskWorkspace workspace(native, root + "/W", root + "/D");
  {
    Ptr<StorageFile> store = workspace.open();
    workspace.commit(*store, {3}, 4, {3}, 5, {4});
  }
  Ptr<StorageFile> store = workspace.open();
  ASSERT_EQ(workspace.commit(*store, {6}, 7, {3, 6}, 8, {7}), Lines{"History 2 of [1 5 8]"});
  store->waitForWrites();
  ASSERT_GT(fillDisk(filler), 0);
  // The log's last page has room for these frames; the files of the commits have none.
  EXPECT_EQ(workspace.commit(*store, {9}, 10, {3, 6, 9}, 11, {10}), Lines{"History 3 of [1 5 8 11]"});
  store->waitForWrites();
  EXPECT_EQ(store->heldBack(), static_cast<os::OsError>(ENOSPC));
  store = nullptr;

  Lines shown;
  {
    TraceRecorder trace;
    store = workspace.open();
    EXPECT_EQ(brokenLines(trace.take()), Lines{});
    EXPECT_EQ(store->heldBack(), static_cast<os::OsError>(ENOSPC));
    EXPECT_EQ(workspace.send(*store, command(0xF1F))[1], "History 3 of [1 5 8 11]");
    EXPECT_EQ(workspace.commit(*store, {12}, 13, {3, 6, 9, 12}, 14, {13}), Lines{"History 3 of [1 5 8 11]"});
  }
  ASSERT_EQ(::unlink(filler.c_str()), 0);
  EXPECT_EQ(workspace.commit(*store, {15}, 16, {3, 6, 9, 15}, 17, {16}), Lines{"History 4 of [1 5 8 11 17]"});
  EXPECT_EQ(workspace.commit(*store, {18}, 19, {3, 6, 9, 15, 18}, 20, {19}), Lines{"History 5 of [1 5 8 11 17 20]"});
  const Lines after = workspace.describeAll(*store);
  store = nullptr;
  TraceRecorder trace;
  store = workspace.open();
  EXPECT_EQ(brokenLines(trace.take()), Lines{});
  EXPECT_EQ(workspace.describeAll(*store), after);
  store = nullptr;
  std::vector<os::FolderEntry> unlisted;
  native.list(os::testsupport::u16(root + "/W/doc_unlisted"), unlisted);
  EXPECT_TRUE(unlisted.empty());
}
#endif

}  // namespace
}  // namespace dataspace
}  // namespace quillora
