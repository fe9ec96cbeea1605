// The disk store on real files (a scratch folder): committing one pen stroke (its
// object, page and version records, each file written whole and put in place, and the
// history), a burst of 100 such commits and a paste of 100 strokes in one commit, each
// paired in the same run with a SQLite commit of the same bytes on the same disk (WAL,
// synchronous=FULL) as a yardstick of what one durable commit costs there; closing the
// store after 20 pastes of 100 strokes, its flushes counted, with the files flushed
// together and each on its own; and opening a workspace of 10, 100 and 1,000 pages of 100
// objects, paired in the same run with reading the same files raw.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "os/CreateDirectories.h"
#include "os/FileSystemTestSupport.h"
#include "os/WholeFile.h"
#include "platform/ByteOrder.h"
#include "platform/dataspace/StorageFileTestSupport.h"

namespace quillora {
namespace dataspace {
namespace {

using os::testsupport::TempFolder;
using os::testsupport::u16;
using testsupport::ByteVector;

constexpr int kPages = 100;
constexpr int kObjectsPerPage = 100;
constexpr int kEditedPage = 50;

// A pen stroke's record of a few dozen points.
ByteVector stroke(int64_t id) { return testsupport::objectRecord(0x201, id, {}, ByteVector(200, 0x42)); }

void put(const os::Utf16String& path, const ByteVector& bytes) {
  std::unique_ptr<os::File> file;
  os::nativeFileSystem().open(path, os::FileSystem::OpenMode::create, file);
  file->write(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// A workspace of one version (id 1) of kPages pages (ids 2..) of kObjectsPerPage
// strokes each, written straight (no flushing: this is only the fixture). The ids of
// the pages in order; lastId gets the highest id.
std::vector<int64_t> makeWorkspace(const TempFolder& temp, int64_t& lastId,
                                   std::vector<std::vector<int64_t>>* objectsOfPages = nullptr,
                                   int pageCount = kPages) {
  const os::Utf16String edit = temp / "W\\doc_edit\\";
  os::createDirectories(os::nativeFileSystem(), edit);
  os::createDirectories(os::nativeFileSystem(), temp / "W\\doc_brief");
  int64_t next = 2;
  std::vector<int64_t> pages;
  for (int p = 0; p < pageCount; ++p) {
    std::vector<int64_t> objects;
    for (int i = 0; i < kObjectsPerPage; ++i) {
      put(edit + u16(std::to_string(next) + ".object.bin"), stroke(next));
      objects.push_back(next++);
    }
    put(edit + u16(std::to_string(next) + ".page.bin"), testsupport::pageRecord(next, objects, 1920, 1080));
    pages.push_back(next++);
    if (objectsOfPages) objectsOfPages->push_back(objects);
  }
  put(edit + u16("1.document.bin"), testsupport::documentRecord(1, pages));
  lastId = next - 1;
  ByteVector history;
  testsupport::put16(history, 0x0020);
  testsupport::put16(history, 0);
  testsupport::put16(history, 1);
  testsupport::put64(history, 1);
  testsupport::put16(history, 0);
  testsupport::put32(history, 0);
  testsupport::put64(history, static_cast<uint64_t>(lastId));
  history.resize(history.size() + 16, 0);
  put(edit + u16("history.bin"), history);
  return pages;
}

StorageFile::Environment environment(const TempFolder& temp, os::FileSystem& files = os::nativeFileSystem()) {
  return StorageFile::Environment{&files, CString(temp / "D"), &testsupport::fixedClock};
}

// This machine's files, counting what reaches the disk: each file's flush, each folder's,
// and each flush of files together (one sync of their file system); with together
// false it cannot flush files together, so that the store flushes each as it writes it.
class CountingFileSystem : public os::FileSystem {
 public:
  using OsError = os::OsError;

  explicit CountingFileSystem(bool together) : together_(together) {}

  std::atomic<int64_t> fileFlushes{0}, folderFlushes{0}, syncs{0};

  OsError open(os::Utf16View path, OpenMode mode, std::unique_ptr<os::File>& out) override {
    std::unique_ptr<os::File> file;
    const OsError error = native_.open(path, mode, file);
    if (!error) out.reset(new CountingFile(std::move(file), fileFlushes));
    return error;
  }
  OsError replace(os::Utf16View from, os::Utf16View to) override { return native_.replace(from, to); }
  OsError rename(os::Utf16View from, os::Utf16View to) override { return native_.rename(from, to); }
  OsError flushFolder(os::Utf16View folder) override {
    ++folderFlushes;
    return native_.flushFolder(folder);
  }
  OsError flushFiles(const std::vector<os::Utf16String>& paths) override {
    if (!together_) return os::kErrorNotSupported;
    if (!paths.empty()) ++syncs;
    return native_.flushFiles(paths);
  }
  OsError move(os::Utf16View from, os::Utf16View to) override { return native_.move(from, to); }
  OsError remove(os::Utf16View path) override { return native_.remove(path); }
  OsError makeFolder(os::Utf16View path) override { return native_.makeFolder(path); }
  OsError removeFolder(os::Utf16View path) override { return native_.removeFolder(path); }
  OsError kindOf(os::Utf16View path, os::PathKind& kind) override { return native_.kindOf(path, kind); }
  OsError list(os::Utf16View folder, std::vector<os::FolderEntry>& out) override { return native_.list(folder, out); }

  int64_t flushes() const { return fileFlushes + folderFlushes + syncs; }
  void reset() {
    fileFlushes = 0;
    folderFlushes = 0;
    syncs = 0;
  }

 private:
  class CountingFile : public os::File {
   public:
    CountingFile(std::unique_ptr<os::File> file, std::atomic<int64_t>& flushes)
        : file_(std::move(file)), flushes_(flushes) {}
    OsError read(void* buffer, uint32_t count, uint32_t& done) override { return file_->read(buffer, count, done); }
    OsError write(const void* data, uint32_t count) override { return file_->write(data, count); }
    OsError seek(int64_t offset) override { return file_->seek(offset); }
    OsError size(int64_t& out) override { return file_->size(out); }
    OsError flush() override {
      ++flushes_;
      return file_->flush();
    }

   private:
    std::unique_ptr<os::File> file_;
    std::atomic<int64_t>& flushes_;
  };

  os::FileSystem& native_ = os::nativeFileSystem();
  bool together_;
};

class NoReplies : public BinaryIO::Notify {
 public:
  void BinaryIONotify_OnData(const uint8_t*, int32_t, int32_t) override {}
};

void send(StorageFile& store, const ByteVector& record) {
  store.SendDat(record.data(), 0, static_cast<int32_t>(record.size()));
}

// Least, median and 99th percentile of the single runs, in microseconds, under prefix.
void reportSpread(benchmark::State& state, std::vector<double>& micros, const std::string& prefix = "") {
  if (micros.empty()) return;
  std::sort(micros.begin(), micros.end());
  state.counters[prefix + "min_us"] = micros.front();
  state.counters[prefix + "median_us"] = micros[micros.size() / 2];
  state.counters[prefix + "p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
  state.counters[prefix + "max_us"] = micros.back();
}

double microsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

// A SQLite database in the scratch folder that stores named byte strings, each commit
// one transaction, as durable as SQLite makes it with a write-ahead log.
class SqliteYardstick {
 public:
  explicit SqliteYardstick(const os::Utf16String& path) {
    std::string native = os::utf16ToUtf8(path);
    std::replace(native.begin(), native.end(), '\\', '/');
    if (sqlite3_open(native.c_str(), &db_) != SQLITE_OK) return;
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=FULL");
    exec("CREATE TABLE IF NOT EXISTS files(name TEXT PRIMARY KEY, bytes BLOB)");
    sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO files VALUES(?, ?)", -1, &put_, nullptr);
  }
  ~SqliteYardstick() {
    sqlite3_finalize(put_);
    sqlite3_close(db_);
  }
  SqliteYardstick(const SqliteYardstick&) = delete;
  SqliteYardstick& operator=(const SqliteYardstick&) = delete;

  bool ok() const { return put_ != nullptr; }
  // Every (name, bytes) in one transaction.
  bool commit(const std::vector<std::pair<std::string, ByteVector>>& files) {
    bool ok = exec("BEGIN");
    for (const auto& [name, bytes] : files) {
      sqlite3_bind_text(put_, 1, name.c_str(), static_cast<int>(name.size()), SQLITE_STATIC);
      sqlite3_bind_blob(put_, 2, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC);
      ok = sqlite3_step(put_) == SQLITE_DONE && ok;
      sqlite3_reset(put_);
    }
    return exec("COMMIT") && ok;
  }

 private:
  bool exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

  sqlite3* db_ = nullptr;         // owned
  sqlite3_stmt* put_ = nullptr;   // owned
};

// A store on the workspace of makeWorkspace with its page kEditedPage open, and the
// edits an editor sends it: each returns the files the commit writes, by name, for the
// yardstick.
class Editor {
 public:
  explicit Editor(const TempFolder& temp, os::FileSystem& files = os::nativeFileSystem(), int pages = kPages)
      : temp_(temp) {
    pages_ = makeWorkspace(temp, next_, &objectsOfPages_, pages);
    ++next_;
    store_ = new StorageFile(&user_, CString(temp / "W"), 1920, 1080, 0, 0, 0, 0, 0, environment(temp, files));
    store_->SetNotify(&replies_);
    send(*store_, testsupport::commandWithInt(0xF22, std::min(kEditedPage, pages - 1)));
  }
  ~Editor() {
    if (store_) store_->RemoveNotify(&replies_);
  }
  // Closes the store: its checkpoint makes every logged commit durable and removes the log.
  void close() {
    store_->RemoveNotify(&replies_);
    store_ = nullptr;
  }

  // The files of the commits so far in their places, and the folder's changes on the disk:
  // SQLite's commits, timed next, do not pay for them (the journal of the disk's file
  // system is one for both). The next commit of a burst would have.
  void settle() {
    store_->waitForWrites();
    os::nativeFileSystem().flushFolder(temp_ / "W\\doc_edit");
  }

  // count new strokes on the edited page, committed as one version.
  std::vector<std::pair<std::string, ByteVector>> commitStrokes(int count) {
    std::vector<std::pair<std::string, ByteVector>> files;
    const int edited = std::min(kEditedPage, static_cast<int>(pages_.size()) - 1);
    std::vector<int64_t> objects = objectsOfPages_[static_cast<size_t>(edited)];
    for (int i = 0; i < count; ++i) {
      const int64_t object = next_++;
      objects.push_back(object);
      files.emplace_back(std::to_string(object) + ".object.bin", stroke(object));
    }
    objectsOfPages_[static_cast<size_t>(edited)] = objects;
    const int64_t page = next_++;
    pages_[static_cast<size_t>(edited)] = page;
    files.emplace_back(std::to_string(page) + ".page.bin", testsupport::pageRecord(page, objects, 1920, 1080));
    const int64_t version = next_++;
    files.emplace_back(std::to_string(version) + ".document.bin",
                       testsupport::documentRecord(version, pages_, static_cast<float>(edited)));
    for (const auto& file : files) send(*store_, file.second);
    return files;
  }
  // The files of a commit with history.bin as the commit left it: its last entry in the
  // commit log (the file itself waits for the checkpoint).
  std::vector<std::pair<std::string, ByteVector>> withHistory(std::vector<std::pair<std::string, ByteVector>> files) {
    std::vector<uint8_t> log, history;
    os::readWholeFile(os::nativeFileSystem(), temp_ / "W\\doc_edit\\commit.log", log);
    const std::string name = "history.bin";
    for (size_t at = log.size() >= name.size() + 4 ? log.size() - name.size() - 4 : 0; at > 0; --at) {
      if (!std::equal(name.begin(), name.end(), log.begin() + static_cast<std::ptrdiff_t>(at))) continue;
      const size_t size = getUInt32BE(log.data(), static_cast<int32_t>(at + name.size()));
      const auto start = log.begin() + static_cast<std::ptrdiff_t>(at + name.size() + 4);
      if (size <= static_cast<size_t>(log.end() - start)) history.assign(start, start + static_cast<std::ptrdiff_t>(size));
      break;
    }
    if (history.empty()) {
      // The commit set its log aside for a checkpoint: history.bin is in place once it is done.
      store_->waitForWrites();
      os::readWholeFile(os::nativeFileSystem(), temp_ / "W\\doc_edit\\history.bin", history);
    }
    files.emplace_back("history.bin", ByteVector(history.begin(), history.end()));
    return files;
  }

 private:
  const TempFolder& temp_;
  int64_t next_ = 0;
  std::vector<int64_t> pages_;
  std::vector<std::vector<int64_t>> objectsOfPages_;
  testsupport::RecordingUserInfo user_;
  NoReplies replies_;
  Ptr<StorageFile> store_;
};

using Files = std::vector<std::pair<std::string, ByteVector>>;

// The editor's commits paired with SQLite commits of the same bytes, in the same run so
// that both run under the same load: the spread of each and the ratio of the medians.
class PairedCommits {
 public:
  PairedCommits(benchmark::State& state, const TempFolder& temp)
      : state_(state), editor_(temp), sqlite_(temp / "yardstick.db") {
    if (!sqlite_.ok()) state.SkipWithError("no SQLite database");
  }
  PairedCommits(const PairedCommits&) = delete;
  PairedCommits& operator=(const PairedCommits&) = delete;

  // commits commits of strokes new strokes each, back to back, timed together; then the
  // same files, each commit's with the history.bin it left (read right after it, outside
  // the timing), one SQLite transaction per commit, timed together once the store's
  // writes of the commits are on the disk.
  void run(int commits, int strokes) {
    std::vector<Files> same;
    double micros = 0;
    for (int i = 0; i < commits; ++i) {
      const auto start = std::chrono::steady_clock::now();
      Files files = editor_.commitStrokes(strokes);
      micros += microsSince(start);
      state_.PauseTiming();
      same.push_back(editor_.withHistory(std::move(files)));
      state_.ResumeTiming();
    }
    micros_.push_back(micros);
    state_.PauseTiming();
    editor_.settle();
    state_.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    for (const Files& files : same) sqlite_.commit(files);
    sqliteMicros_.push_back(microsSince(start));
  }
  void report() {
    reportSpread(state_, micros_);
    reportSpread(state_, sqliteMicros_, "sqlite_");
    state_.counters["x_sqlite_median"] = state_.counters["median_us"] / state_.counters["sqlite_median_us"];
  }

 private:
  benchmark::State& state_;
  Editor editor_;
  SqliteYardstick sqlite_;
  std::vector<double> micros_, sqliteMicros_;
};

// One stroke committed, then the same bytes committed to SQLite, each timed alone. A set
// number of commits, as for the paste: the records of a version and its page grow with
// each, so runs of different lengths would not compare.
void BM_CommitOneStrokeToDisk(benchmark::State& state) {
  TempFolder temp;
  PairedCommits paired(state, temp);
  for (auto _ : state) paired.run(1, 1);
  state.SetItemsProcessed(state.iterations());
  paired.report();
}
BENCHMARK(BM_CommitOneStrokeToDisk)->Unit(benchmark::kMillisecond)->Iterations(500);

// 100 stroke commits back to back, then 100 SQLite commits of the same bytes: the total
// of each burst.
void BM_BurstOf100StrokeCommits(benchmark::State& state) {
  TempFolder temp;
  PairedCommits paired(state, temp);
  for (auto _ : state) paired.run(100, 1);
  paired.report();
}
BENCHMARK(BM_BurstOf100StrokeCommits)->Unit(benchmark::kMillisecond)->Iterations(5);

// A paste of 100 strokes committed as one version, then one SQLite transaction of the
// same bytes.
void BM_PasteOf100StrokesInOneCommit(benchmark::State& state) {
  TempFolder temp;
  PairedCommits paired(state, temp);
  for (auto _ : state) paired.run(1, 100);
  paired.report();
}
BENCHMARK(BM_PasteOf100StrokesInOneCommit)->Unit(benchmark::kMillisecond)->Iterations(100);

// Pastes of 100 strokes, one after the other on one page, each timed alone: the page's
// record grows with each, so the commit log passes its size for a checkpoint every 20 or
// so of the 400. A checkpoint the commit waits for shows in the tail (p95, p99, max).
void BM_PastesPastCheckpoints(benchmark::State& state) {
  TempFolder temp;
  Editor editor(temp);
  std::vector<double> micros;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    editor.commitStrokes(100);
    micros.push_back(microsSince(start));
  }
  editor.settle();
  std::sort(micros.begin(), micros.end());
  state.counters["p95_us"] = micros[micros.size() * 95 / 100];
  reportSpread(state, micros);
}
BENCHMARK(BM_PastesPastCheckpoints)->Unit(benchmark::kMillisecond)->Iterations(400);

// Closing the board (the store's checkpoint) after 20 pastes of 100 strokes on one page:
// the files of the logged commits made durable, the log removed. Each close timed with
// what reached the disk: the files flushed together where the file layer can (one sync
// of the file system natively), and, in the same run, each file written again beside its
// place and flushed on its own, as a layer that cannot does (and the store did before).
void BM_CloseAfter20PastesOf100Strokes(benchmark::State& state) {
  std::vector<double> micros[2];
  int64_t flushes[2] = {0, 0};
  for (auto _ : state) {
    for (int together = 1; together >= 0; --together) {
      state.PauseTiming();
      TempFolder temp;
      CountingFileSystem files(together != 0);
      Editor editor(temp, files, 10);
      for (int i = 0; i < 20; ++i) editor.commitStrokes(100);
      editor.settle();  // the writer's thread has put them in place, as it has by a close
      files.reset();
      state.ResumeTiming();
      const auto start = std::chrono::steady_clock::now();
      editor.close();
      micros[together].push_back(microsSince(start));
      flushes[together] = files.flushes();
    }
  }
  reportSpread(state, micros[1]);
  reportSpread(state, micros[0], "each_");
  state.counters["flushes"] = static_cast<double>(flushes[1]);
  state.counters["each_flushes"] = static_cast<double>(flushes[0]);
  state.counters["x_each_median"] = state.counters["median_us"] / state.counters["each_median_us"];
}
BENCHMARK(BM_CloseAfter20PastesOf100Strokes)->Unit(benchmark::kMillisecond)->Iterations(5);

// The files of the edit folder read whole, one after the other, without making
// anything of them: what an open cannot do without.
int64_t readRaw(const os::Utf16String& edit) {
  os::FileSystem& files = os::nativeFileSystem();
  std::vector<os::FolderEntry> entries;
  files.list(edit, entries);
  int64_t bytes = 0;
  std::vector<uint8_t> content;
  for (const os::FolderEntry& entry : entries) {
    os::readWholeFile(files, edit + entry.name, content);
    bytes += static_cast<int64_t>(content.size());
  }
  return bytes;
}

// Opening a workspace of range(0) pages of 100 objects, and reading the same files
// raw, in turn in each iteration, so that both run under the same load and on a warm
// cache: the spread of each and the ratio of the medians.
void BM_OpenWorkspaceAgainstRawRead(benchmark::State& state) {
  TempFolder temp;
  int64_t lastId = 0;
  makeWorkspace(temp, lastId, nullptr, static_cast<int>(state.range(0)));
  testsupport::RecordingUserInfo user;
  const os::Utf16String edit = temp / "W\\doc_edit\\";
  const auto open = [&] {
    Ptr<StorageFile> store =
        new StorageFile(&user, CString(temp / "W"), 1920, 1080, 0, 0, 0, 0, 0, environment(temp));
    benchmark::DoNotOptimize(store.get());
  };
  // Once each untimed: the first read of the fixture's files is the disk's, not ours.
  open();
  benchmark::DoNotOptimize(readRaw(edit));
  std::vector<double> micros, rawMicros;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    open();
    micros.push_back(microsSince(start));
    start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(readRaw(edit));
    rawMicros.push_back(microsSince(start));
  }
  reportSpread(state, micros);
  reportSpread(state, rawMicros, "raw_");
  state.counters["x_raw_median"] = state.counters["median_us"] / state.counters["raw_median_us"];
}
BENCHMARK(BM_OpenWorkspaceAgainstRawRead)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace dataspace
}  // namespace quillora
