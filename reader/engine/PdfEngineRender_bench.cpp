// A whole letter page drawn at 150 dpi by the engine into 0x00RRGGBB rows, against
// `mutool draw` drawing the same page at the same resolution. Both are timed in CPU
// seconds per page (manual time): the engine's own process time; mutool's as what a run
// drawing the page 1 + kMutoolPages times costs more than a run drawing it once, divided
// by kMutoolPages, so that neither its start nor the file's parse counts. Without mutool
// on the path its benchmarks are skipped.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "reader/engine/PdfEngine.h"
#include "reader/testsupport/PdfFixtureWriter.h"
#include "reader/testsupport/PdfFixtures.h"

namespace {

using namespace quillora::pdf::testsupport;

constexpr double kDpi = 150;
constexpr int kMutoolPages = 20;

enum Kind { kText = 0, kVector = 1, kBusy = 2 };

const std::string& fixturePath(int kind) {
  static const std::vector<std::string> paths = [] {
    std::string folder = "pdf-render-bench." + std::to_string(getpid());
    std::string made = "mkdir -p " + folder;
    if (std::system(made.c_str()) != 0) std::abort();
    std::vector<std::string> out = {folder + "/text.pdf", folder + "/vector.pdf", folder + "/busy.pdf"};
    writeFileBytes(out[0], textPage());
    writeFileBytes(out[1], vectorPage());
    writeFileBytes(out[2], busy());
    std::atexit([] {
      std::string gone = "rm -rf pdf-render-bench." + std::to_string(getpid());
      if (std::system(gone.c_str()) != 0) {
      }
    });
    return out;
  }();
  return paths[static_cast<size_t>(kind)];
}

double processSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double childrenSeconds() {
  rusage use{};
  getrusage(RUSAGE_CHILDREN, &use);
  return static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
         static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) * 1e-6;
}

void BM_EngineDrawsPage(benchmark::State& state) {
  const PdfEngine* engine = pdfEngineTable();
  PdfDocument* doc = nullptr;
  if (engine->open(fixturePath(static_cast<int>(state.range(0))).c_str(), &doc) != kPdfOk) {
    state.SkipWithError("the fixture does not open");
    return;
  }
  const double zoom = kDpi / 72;
  const int32_t width = static_cast<int32_t>(std::ceil(612 * zoom));
  const int32_t height = static_cast<int32_t>(std::ceil(792 * zoom));
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (auto _ : state) {
    const double start = processSeconds();
    const int32_t status = engine->renderTile(doc, 0, 0, zoom, 0, 0, width, height,
                                              reinterpret_cast<uint8_t*>(pixels.data()), width * 4, nullptr);
    state.SetIterationTime(processSeconds() - start);
    if (status != kPdfOk) state.SkipWithError("the render failed");
    benchmark::DoNotOptimize(pixels.data());
  }
  engine->close(doc);
}
BENCHMARK(BM_EngineDrawsPage)->ArgName("page")->Arg(kText)->Arg(kVector)->Arg(kBusy)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_MutoolDrawsPage(benchmark::State& state) {
  if (std::system("command -v mutool >/dev/null 2>&1") != 0) {
    state.SkipWithError("mutool is not installed (Debian: mupdf-tools)");
    return;
  }
  std::string pages = "1";
  for (int i = 0; i < kMutoolPages; ++i) pages += ",1";
  const std::string path = fixturePath(static_cast<int>(state.range(0)));
  const std::string dpi = std::to_string(static_cast<int>(kDpi));
  // The CPU seconds of one mutool run; negative when it failed.
  const auto mutool = [&](const std::string& list) {
    const double start = childrenSeconds();
    const pid_t child = fork();
    if (child == 0) {
      execlp("mutool", "mutool", "draw", "-q", "-r", dpi.c_str(), "-F", "pam", "-o", "/dev/null", path.c_str(),
             list.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? childrenSeconds() - start : -1.0;
  };
  for (auto _ : state) {
    const double once = mutool("1");
    const double many = mutool(pages);
    if (once < 0 || many < 0) {
      state.SkipWithError("mutool draw failed");
      break;
    }
    state.SetIterationTime(std::max(many - once, 1e-6) / kMutoolPages);
  }
}
BENCHMARK(BM_MutoolDrawsPage)->ArgName("page")->Arg(kText)->Arg(kVector)->Arg(kBusy)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
