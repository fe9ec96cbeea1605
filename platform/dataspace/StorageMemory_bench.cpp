// Committing one new pen stroke through SendDat, as an edit channel's send thread does:
// the object record, the page record listing the page's objects and the new one, and the
// version record listing every page, on a memory store of 100 pages of 100 objects.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/dataspace/DataspaceTestSupport.h"
#include "platform/dataspace/StorageMemory.h"

namespace quillora {
namespace dataspace {
namespace {

using testsupport::ByteVector;

constexpr int kPages = 100;
constexpr int kObjectsPerPage = 100;
constexpr int kEditedPage = 50;

// A pen stroke's record of a few dozen points (the store keeps it as it comes).
ByteVector penRecord(int64_t id) { return testsupport::objectRecord(0x201, id, {}, ByteVector(200, 0x42)); }

class NoReplies : public BinaryIO::Notify {
 public:
  void BinaryIONotify_OnData(const uint8_t*, int32_t, int32_t len) override { bytes += len; }
  int64_t bytes = 0;
};

void send(StorageMemory& store, const ByteVector& record) {
  store.SendDat(record.data(), 0, static_cast<int32_t>(record.size()));
}

void BM_CommitOnePenObject(benchmark::State& state) {
  testsupport::RecordingUserInfo user;
  NoReplies replies;
  Ptr<StorageMemory> store = new StorageMemory(&user, 1920, 1080, 0, 0, 0, 0, 0, kPages, 0);
  store->SetNotify(&replies);

  // Page ids 2..101 after construction; give each page its objects, one commit a page.
  std::vector<int64_t> pages;
  for (int p = 0; p < kPages; ++p) pages.push_back(2 + p);
  int64_t next = 2 + kPages;
  std::vector<int64_t> base;
  for (int p = 0; p < kPages; ++p) {
    std::vector<int64_t> objects;
    for (int i = 0; i < kObjectsPerPage; ++i) {
      send(*store, penRecord(next));
      objects.push_back(next++);
    }
    const int64_t page = next++;
    send(*store, testsupport::pageRecord(page, objects, 1920, 1080));
    pages[p] = page;
    send(*store, testsupport::documentRecord(next++, pages, static_cast<float>(p)));
    if (p == kEditedPage) base = objects;
  }
  send(*store, testsupport::commandWithInt(0xF22, kEditedPage));

  for (auto _ : state) {
    const int64_t object = next++;
    const int64_t page = next++;
    std::vector<int64_t> objects = base;
    objects.push_back(object);
    pages[kEditedPage] = page;
    send(*store, penRecord(object));
    send(*store, testsupport::pageRecord(page, objects, 1920, 1080));
    send(*store, testsupport::documentRecord(next++, pages, kEditedPage));
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["commits/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  store->RemoveNotify(&replies);
}
BENCHMARK(BM_CommitOnePenObject)->Unit(benchmark::kMicrosecond);

// The note of a PDF as the reader makes it at open: a store of a page per PDF page, an
// editor attached and the start page opened.
void BM_NoteOfPdfPages(benchmark::State& state) {
  const int32_t pages = static_cast<int32_t>(state.range(0));
  testsupport::RecordingUserInfo user;
  NoReplies replies;
  for (auto _ : state) {
    Ptr<StorageMemory> store = new StorageMemory(&user, 612, 792, 1920.0f / 612, 0, 0, 0, 0, pages, 0);
    store->SetNotify(&replies);
    send(*store, testsupport::commandWithInt(0xF22, 0));
    benchmark::DoNotOptimize(store.get());
    store->RemoveNotify(&replies);
  }
  state.SetItemsProcessed(state.iterations() * pages);
}
BENCHMARK(BM_NoteOfPdfPages)->ArgName("pages")->Arg(500)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace dataspace
}  // namespace quillora
