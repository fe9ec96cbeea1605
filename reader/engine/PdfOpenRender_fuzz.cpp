// Fuzzes the engine with whole files: open, count, every page's box, a render of page 1
// at 0.25 (cancelled after a second), and a save with one small picture.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "reader/engine/PdfEngine.h"
#include "reader/testsupport/PdfFixtureWriter.h"
#include "reader/testsupport/PngFixture.h"

using namespace quillora::pdf::testsupport;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The statics are set up on the first input and reused by the later ones. The process id in the
  // folder's name keeps fuzzers running side by side out of each other's files.
  static const std::string folder = "/tmp/pdf-fuzz-" + std::to_string(getpid());
  static const std::string input = (mkdir(folder.c_str(), 0700), folder + "/input.pdf");
  static const std::string output = folder + "/saved.pdf";
  static const std::string png = makePng(2, 2, {0xFF0000FF, 0, 0, 0x00FF00FF});
  writeFileBytes(input, std::string(reinterpret_cast<const char*>(data), size));

  const PdfEngine& engine = *pdfEngineTable();
  PdfDocument* doc = nullptr;
  if (engine.open(input.c_str(), &doc) != kPdfOk) return 0;
  int32_t count = 0;
  engine.pageCount(doc, &count);
  PdfPageInfo first{};
  // The cap bounds the time spent on a file that claims a huge page count.
  for (int32_t i = 0; i < count && i < 64; ++i) {
    PdfPageInfo info{};
    engine.pageInfo(doc, i, &info);
    if (i == 0) first = info;
  }
  // The added 1 keeps the buffer from being empty when the box is zero or no page was read; 612 x
  // 792 gives 154 x 199. A quarter turn swaps the sides.
  int32_t width = static_cast<int32_t>(first.width * 0.25) + 1, height = static_cast<int32_t>(first.height * 0.25) + 1;
  if (first.rotation % 180) std::swap(width, height);
  std::vector<uint8_t> bits(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  PdfCancel cancel{};
  std::mutex lock;
  std::condition_variable done;
  bool finished = false;
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> hold(lock);
    // The predicate also covers a render that finishes before the wait begins, and spurious
    // wakeups.
    if (!done.wait_for(hold, std::chrono::seconds(1), [&] { return finished; }))
      __atomic_store_n(&cancel.raised, 1, __ATOMIC_RELAXED);
  });
  engine.renderTile(doc, 0, 0, 0.25, 0, 0, width, height, bits.data(), width * 4, &cancel);
  {
    // Setting the flag under the lock keeps the notice from falling between the watchdog's test
    // and its sleep.
    std::lock_guard<std::mutex> hold(lock);
    finished = true;
  }
  done.notify_one();
  // The thread uses cancel, lock and done by reference, so it must end before they go out of
  // scope.
  watchdog.join();
  engine.close(doc);

  PdfPagePicture picture{0, reinterpret_cast<const uint8_t*>(png.data()), static_cast<uint32_t>(png.size()), -1};
  engine.saveAnnotated(input.c_str(), output.c_str(), &picture, 1);
  return 0;
}
