// One document shared by two threads, as the reader shares it between the UI thread
// (open, page boxes) and the render worker (tiles), for ten seconds.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "reader/engine/EngineTestSupport.h"
#include "reader/testsupport/PdfFixtures.h"

namespace quillora::pdf::testsupport {
namespace {

TEST(PdfEngineThreads, SizesAndTilesOfOneDocumentFromTwoThreads) {
  std::string busyPath = writeFixture("busy.pdf", busy());
  std::string manyPath = writeFixture("many.pdf", many(40));
  OpenDocument open(busyPath);
  ASSERT_EQ(open.status, kPdfOk);
  // What a single thread gets, for the comparison.
  Render expectedTile = renderTile(open.doc, 1, 1, 1.5, 200, 100, 256, 256);
  ASSERT_EQ(expectedTile.status, kPdfOk);

  std::atomic<bool> stop{false};
  std::atomic<int> errors{0}, tiles{0}, passes{0};
  std::thread worker([&] {
    while (!stop) {
      Render tile = renderTile(open.doc, 1, 1, 1.5, 200, 100, 256, 256);
      if (tile.status != kPdfOk || tile.bits != expectedTile.bits) ++errors;
      ++tiles;
    }
  });
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < end) {
    // The UI thread opens another file and reads every size, and reads the shared one's.
    PdfDocument* other = nullptr;
    if (engine().open(manyPath.c_str(), &other) != kPdfOk) ++errors;
    for (int32_t page = 0; other && page < 40; ++page) {
      PdfPageInfo info{};
      if (engine().pageInfo(other, page, &info) != kPdfOk || info.width != (page % 2 ? 842 : 612)) ++errors;
    }
    engine().close(other);
    PdfPageInfo info{};
    if (engine().pageInfo(open.doc, 1, &info) != kPdfOk || info.rotation != 90 || info.width != 612) ++errors;
    ++passes;
  }
  stop = true;
  worker.join();
  EXPECT_EQ(errors, 0);
  std::printf("%d tiles, %d passes\n", tiles.load(), passes.load());
  EXPECT_GT(tiles, 0);
}

}  // namespace
}  // namespace quillora::pdf::testsupport
