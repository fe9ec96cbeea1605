// The disk store on real files (a scratch folder): committing one pen stroke (its
// object, page and version records, each file written whole and put in place, and the
// history), with the median and 99th percentile of the single commits; and opening a
// workspace of 100 pages of 100 objects, against reading the same files raw.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "os/CreateDirectories.h"
#include "os/FileSystemTestSupport.h"
#include "os/WholeFile.h"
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
                                   std::vector<std::vector<int64_t>>* objectsOfPages = nullptr) {
  const os::Utf16String edit = temp / "W\\doc_edit\\";
  os::createDirectories(os::nativeFileSystem(), edit);
  os::createDirectories(os::nativeFileSystem(), temp / "W\\doc_brief");
  int64_t next = 2;
  std::vector<int64_t> pages;
  for (int p = 0; p < kPages; ++p) {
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

StorageFile::Environment environment(const TempFolder& temp) {
  return StorageFile::Environment{&os::nativeFileSystem(), CString(temp / "D"), &testsupport::fixedClock};
}

class NoReplies : public BinaryIO::Notify {
 public:
  void BinaryIONotify_OnData(const uint8_t*, int32_t, int32_t) override {}
};

void send(StorageFile& store, const ByteVector& record) {
  store.SendDat(record.data(), 0, static_cast<int32_t>(record.size()));
}

// Median and 99th percentile of the single runs, in microseconds.
void reportSpread(benchmark::State& state, std::vector<double>& micros) {
  if (micros.empty()) return;
  std::sort(micros.begin(), micros.end());
  state.counters["median_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
}

void BM_CommitOneStrokeToDisk(benchmark::State& state) {
  TempFolder temp;
  int64_t next = 0;
  std::vector<std::vector<int64_t>> objectsOfPages;
  std::vector<int64_t> pages = makeWorkspace(temp, next, &objectsOfPages);
  ++next;
  testsupport::RecordingUserInfo user;
  NoReplies replies;
  Ptr<StorageFile> store =
      new StorageFile(&user, CString(temp / "W"), 1920, 1080, 0, 0, 0, 0, 0, environment(temp));
  store->SetNotify(&replies);
  send(*store, testsupport::commandWithInt(0xF22, kEditedPage));
  const std::vector<int64_t> base = objectsOfPages[kEditedPage];

  std::vector<double> micros;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const int64_t object = next++;
    const int64_t page = next++;
    std::vector<int64_t> objects = base;
    objects.push_back(object);
    pages[kEditedPage] = page;
    send(*store, stroke(object));
    send(*store, testsupport::pageRecord(page, objects, 1920, 1080));
    send(*store, testsupport::documentRecord(next++, pages, kEditedPage));
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  state.SetItemsProcessed(state.iterations());
  reportSpread(state, micros);
  store->RemoveNotify(&replies);
}
BENCHMARK(BM_CommitOneStrokeToDisk)->Unit(benchmark::kMillisecond);

void BM_OpenWorkspaceOf100PagesOf100Objects(benchmark::State& state) {
  TempFolder temp;
  int64_t lastId = 0;
  makeWorkspace(temp, lastId);
  testsupport::RecordingUserInfo user;
  std::vector<double> micros;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    Ptr<StorageFile> store =
        new StorageFile(&user, CString(temp / "W"), 1920, 1080, 0, 0, 0, 0, 0, environment(temp));
    benchmark::DoNotOptimize(store.get());
    store = nullptr;
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  reportSpread(state, micros);
}
BENCHMARK(BM_OpenWorkspaceOf100PagesOf100Objects)->Unit(benchmark::kMillisecond);

// The same files read whole, one after the other, without making anything of them.
void BM_ReadTheSameFilesRaw(benchmark::State& state) {
  TempFolder temp;
  int64_t lastId = 0;
  makeWorkspace(temp, lastId);
  os::FileSystem& files = os::nativeFileSystem();
  const os::Utf16String edit = temp / "W\\doc_edit\\";
  std::vector<double> micros;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<os::FolderEntry> entries;
    files.list(edit, entries);
    int64_t bytes = 0;
    std::vector<uint8_t> content;
    for (const os::FolderEntry& entry : entries) {
      os::readWholeFile(files, edit + entry.name, content);
      bytes += static_cast<int64_t>(content.size());
    }
    benchmark::DoNotOptimize(bytes);
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  reportSpread(state, micros);
}
BENCHMARK(BM_ReadTheSameFilesRaw)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace dataspace
}  // namespace quillora
