// Whole files put in place by several threads at once: their flushes overlap, and each
// put keeps its own outcome.
#include "os/WholeFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "os/AwaitTestSupport.h"
#include "os/FileSystemTestSupport.h"

namespace quillora::os {
namespace {

using testsupport::MemoryFileSystem;
using testsupport::u16;

// The memory file system, with each file's flush held until `overlap` flushes are under
// way at once (or a while has passed): the most seen at once is kept.
class OverlapProbe : public FileSystem {
 public:
  // overlap is the number of simultaneous flushes to wait for; the folder is there because the
  // tests write below M.
  explicit OverlapProbe(int overlap) : overlap_(overlap) { files_.putFolder("M"); }

  MemoryFileSystem& files() { return files_; }
  int mostAtOnce() const { return most_; }

  OsError open(Utf16View path, OpenMode mode, std::unique_ptr<File>& out) override {
    std::unique_ptr<File> inner;
    const OsError error = files_.open(path, mode, inner);
    // Only a file that did open is wrapped; on failure out stays as the caller passed it.
    if (!error) out.reset(new ProbeFile(*this, std::move(inner)));
    return error;
  }
  // The remaining calls go straight to the memory file system, since only flushes are measured.
  OsError replace(Utf16View from, Utf16View to) override { return files_.replace(from, to); }
  OsError rename(Utf16View from, Utf16View to) override { return files_.rename(from, to); }
  OsError flushFolder(Utf16View folder) override { return files_.flushFolder(folder); }
  OsError move(Utf16View from, Utf16View to) override { return files_.move(from, to); }
  OsError remove(Utf16View path) override { return files_.remove(path); }
  OsError makeFolder(Utf16View path) override { return files_.makeFolder(path); }
  OsError removeFolder(Utf16View path) override { return files_.removeFolder(path); }
  OsError kindOf(Utf16View path, PathKind& kind) override { return files_.kindOf(path, kind); }
  OsError list(Utf16View folder, std::vector<FolderEntry>& out) override { return files_.list(folder, out); }

 private:
  // Passes calls through to the real file and counts the flushes in progress. It reaches into the
  // owner's private counters, so the probe must outlive its files.
  class ProbeFile : public File {
   public:
    ProbeFile(OverlapProbe& owner, std::unique_ptr<File> inner) : owner_(owner), inner_(std::move(inner)) {}
    OsError read(void* buffer, uint32_t count, uint32_t& done) override { return inner_->read(buffer, count, done); }
    OsError write(const void* data, uint32_t count) override { return inner_->write(data, count); }
    OsError seek(int64_t offset) override { return inner_->seek(offset); }
    OsError size(int64_t& out) override { return inner_->size(out); }
    OsError flush() override {
      const int now = ++owner_.flushing_;
      // Raises the maximum without a lock: a failed exchange reloads most, and the loop ends once
      // another thread has stored a value at least as high.
      int most = owner_.most_.load();
      while (now > most && !owner_.most_.compare_exchange_weak(most, now)) {
      }
      // Waits on the maximum, which never falls, and not on the current count. With 3 threads and
      // 4 files, the fourth flush finds 3 already reached and passes at once. If the flushes do
      // not overlap, the wait runs out and the maximum stays too low.
      quillora::testsupport::awaitTrue([&] { return owner_.most_.load() >= owner_.overlap_; }, std::chrono::seconds(5));
      const OsError error = inner_->flush();
      // Counted down only after the inner flush, so the count covers the whole flush.
      --owner_.flushing_;
      return error;
    }

   private:
    OverlapProbe& owner_;
    std::unique_ptr<File> inner_;
  };

  MemoryFileSystem files_;
  const int overlap_;
  // Atomic because flushes on several threads change them at the same time.
  std::atomic<int> flushing_{0};
  std::atomic<int> most_{0};
};

std::vector<WholeFilePut> fourPuts() {
  std::vector<WholeFilePut> puts;
  for (char name : std::string("abcd")) {
    // Each file holds its own letter three times, so content that ended up under the wrong name
    // would show.
    puts.push_back(WholeFilePut{u16(std::string("M\\") + name + ".bin"), std::vector<uint8_t>(3, uint8_t(name)), 0});
  }
  return puts;
}

TEST(PutWholeFiles, TheFlushesOverlapUpToTheThreadsGivenAndEveryFileEndsWholeInPlace) {
  struct Case {
    int threads;
    int most;  // flushes under way at once
  };
  // The expected overlap is the smaller of the thread count and the four files, hence 4 for 8
  // threads.
  for (const Case c : {Case{1, 1}, Case{3, 3}, Case{8, 4}}) {
    SCOPED_TRACE(c.threads);
    OverlapProbe probe(c.most);
    std::vector<WholeFilePut> puts = fourPuts();
    putWholeFiles(probe, puts, c.threads);
    EXPECT_EQ(probe.mostAtOnce(), c.most);
    for (const WholeFilePut& put : puts) {
      EXPECT_EQ(put.error, 0u);
      EXPECT_EQ(probe.files().content(testsupport::ascii(put.path)), put.data);
    }
    // The exact listing also shows that no scratch file is left behind.
    EXPECT_EQ(probe.files().filesIn("M"), (std::vector<std::string>{"a.bin", "b.bin", "c.bin", "d.bin"}));
  }
}

TEST(PutWholeFiles, APutThatFailsKeepsItsErrorAndLeavesTheOldFileWhileTheOthersGoInPlace) {
  MemoryFileSystem files;
  files.putFolder("M");
  // Old content, different from the new, so that the check below can tell which of the two is in
  // place.
  files.put("M\\b.bin", {7});
  // Only the flush of b's scratch file fails, which is before the rename, so the target is never
  // touched.
  files.failWith = [](MemoryFileSystem::Op op, const std::string& path) -> OsError {
    return op == MemoryFileSystem::Op::flush && path == "M\\b.bin.tmp" ? kErrorDiskFull : 0;
  };
  std::vector<WholeFilePut> puts = fourPuts();
  putWholeFiles(files, puts, 4);
  files.failWith = nullptr;
  for (const WholeFilePut& put : puts) {
    const bool failing = put.path == u16("M\\b.bin");
    EXPECT_EQ(put.error, failing ? kErrorDiskFull : 0u);
    EXPECT_EQ(files.content(testsupport::ascii(put.path)), failing ? std::vector<uint8_t>{7} : put.data);
  }
  // b.bin.tmp is missing from the list: the failed write removed its scratch file.
  EXPECT_EQ(files.filesIn("M"), (std::vector<std::string>{"a.bin", "b.bin", "c.bin", "d.bin"}));
}

// A file written with the others but left beside its place until placeScratch: the old
// file stays what it was until then, and a place that fails removes the scratch file.
TEST(PutWholeFiles, AScratchOnlyPutWaitsBesideItsPlaceUntilPlaced) {
  for (const bool placeFails : {false, true}) {
    SCOPED_TRACE(placeFails);
    MemoryFileSystem files;
    files.putFolder("M");
    files.put("M\\h.bin", {7});
    std::vector<WholeFilePut> puts = fourPuts();
    // The last value sets scratchOnly, so this put stops after the flush and leaves the old h.bin
    // in place.
    puts.push_back(WholeFilePut{u16("M\\h.bin"), {1, 2}, 0, true});
    putWholeFiles(files, puts, 8);
    EXPECT_EQ(puts.back().error, 0u);
    EXPECT_EQ(files.content("M\\h.bin"), std::vector<uint8_t>{7});
    EXPECT_EQ(files.content("M\\h.bin.tmp"), (std::vector<uint8_t>{1, 2}));
    // Set only after putWholeFiles has returned, as the four ordinary puts need their renames to
    // succeed.
    files.failWith = [&](MemoryFileSystem::Op op, const std::string&) -> OsError {
      return placeFails && op == MemoryFileSystem::Op::rename ? kErrorDiskFull : 0;
    };
    EXPECT_EQ(placeScratch(files, u16("M\\h.bin")), placeFails ? kErrorDiskFull : 0u);
    files.failWith = nullptr;
    EXPECT_EQ(files.content("M\\h.bin"), (placeFails ? std::vector<uint8_t>{7} : std::vector<uint8_t>{1, 2}));
    // The scratch file is gone in both runs: renamed to h.bin on success, removed on failure.
    EXPECT_EQ(files.filesIn("M"), (std::vector<std::string>{"a.bin", "b.bin", "c.bin", "d.bin", "h.bin"}));
  }
}

}  // namespace
}  // namespace quillora::os
