// Opening a file of many pages and reading every page's size, and the open alone: what
// the reader's open costs before any page is drawn.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "reader/engine/PdfEngine.h"
#include "reader/testsupport/PdfFixtureWriter.h"
#include "reader/testsupport/PdfFixtures.h"

namespace {

using namespace quillora::pdf::testsupport;

std::string manyPagesFile(int32_t pages) {
  const std::string path = "pdf-open-bench." + std::to_string(getpid()) + "." + std::to_string(pages) + ".pdf";
  writeFileBytes(path, many(pages));
  return path;
}

void BM_EngineOpens(benchmark::State& state) {
  const int32_t pages = static_cast<int32_t>(state.range(0));
  const bool sizes = state.range(1) != 0;
  const std::string path = manyPagesFile(pages);
  const PdfEngine* engine = pdfEngineTable();
  for (auto _ : state) {
    PdfDocument* doc = nullptr;
    if (engine->open(path.c_str(), &doc) != kPdfOk) {
      state.SkipWithError("the file does not open");
      break;
    }
    for (int32_t page = 0; sizes && page < pages; ++page) {
      PdfPageInfo info{};
      engine->pageInfo(doc, page, &info);
      benchmark::DoNotOptimize(info);
    }
    engine->close(doc);
  }
  std::remove(path.c_str());
}
BENCHMARK(BM_EngineOpens)
    ->ArgNames({"pages", "sizes"})
    ->ArgsProduct({{500, 1000, 10000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
