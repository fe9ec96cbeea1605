// Timing of a document open under Wine (not a test): a 500-page PDF opened in a real
// frame with the real engine, the time until OpenFile returns with every page's size,
// and then until the first page's tiles at fit width (an 800 x 600 client, 256-pixel
// tiles) are drawn by the worker. Prints the figures of each run and their median.
// With --engine-thread it only renders one tile on a thread of its own and returns (the
// document-open test runs it so, and waits for its end).
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "classlib/MemoryProfileStore.h"
#include "classlib/wnd/CWinApp.h"
#include "platform/CountMutex.h"
#include "platform_windows/gdi/wDC.h"
#include "platform_windows/text/LanguageText.h"
#include "reader/app/EngineDocumentSource.h"
#include "reader/app/ReaderBenchSupport.h"
#include "reader/engine/PdfLibrary.h"
#include "reader/engine/PdfLibraryLoad.h"
#include "reader/frame/CReaderFrame.h"
#include "reader/mruwin/SystemMruStore.h"
#include "reader/testsupport/PdfFixtureWriter.h"
#include "reader/testsupport/PdfFixtures.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

using reader::app::bench::median;
using reader::app::bench::pump;

}  // namespace

// main itself is in a file of its own: it cannot share one with the namespace main.
int runTestProgram(int argc, char** argv) {
  setvbuf(stdout, nullptr, _IONBF, 0);
  wchar_t exe[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring folder = exe;
  folder = folder.substr(0, folder.rfind(L'\\') + 1);
  if (!quillora::pdf::loadPdfLibraryFrom(folder.c_str())) {
    std::printf("QuilloraPdf.dll not found beside the program\n");
    return 1;
  }
  const std::wstring path = folder + L"bench-many500.pdf";
  const std::wstring small = folder + L"bench-one.pdf";
  quillora::pdf::testsupport::writeFileBytes("bench-many500.pdf", quillora::pdf::testsupport::many(500));
  quillora::pdf::testsupport::writeFileBytes("bench-one.pdf", quillora::pdf::testsupport::many(1));

  if (argc > 1 && std::string(argv[1]) == "--engine-thread") {
    const PdfEngine* engine = quillora::pdf::pdfEngine();
    PdfDocument* doc = nullptr;
    engine->open(path.c_str(), &doc);
    std::vector<uint32_t> pixels(256 * 256);
    std::thread worker([&] {
      engine->renderTile(doc, 0, 0, 1.0, 0, 0, 256, 256, reinterpret_cast<uint8_t*>(pixels.data()), 1024, nullptr);
    });
    worker.join();
    engine->close(doc);
    std::printf("rendered on a thread; returning\n");
    return 0;
  }
  quillora::CountMutexScope countMutex;
  CWinApp app;
  MemoryProfileStore store;
  CProfile profile(&store);
  reader::mruwin::SystemMruStore recent(profile);
  reader::EngineDocumentSource source;
  reader::ReaderFrameParts parts;
  parts.profile = &profile;
  parts.documents = &source;
  parts.recentFiles = &recent.store();
  auto frame = std::make_unique<reader::CReaderFrame>(parts);
  if (!frame->LoadFrame()) return 1;
  frame->SetWindowPos(nullptr, 0, 0, 820, 660, SWP_NOZORDER);
  frame->ShowWindow(SW_SHOW);
  pump();
  const HWND view = frame->pageView().GetSafeHwnd();

  const int kRuns = 7;
  std::vector<double> opens, tiles;
  for (int run = 0; run < kRuns; ++run) {
    // Every other open is a small file, so that each timed open replaces a document.
    frame->OpenFile(small.c_str());
    const Clock::time_point start = Clock::now();
    if (frame->OpenFile(path.c_str()) != 1 || frame->pageSizes().size() != 500) {
      std::printf("open failed\n");
      return 1;
    }
    const Clock::time_point opened = Clock::now();
    // Fit width: the 612-point page across 800 pixels; the first 600 rows of it.
    const float zoom = 800.0f / frame->pageSizes()[0].width;
    for (;;) {
      int done = 0, asked = 0;
      for (int32_t ty = 0; ty < 600; ty += 256) {
        for (int32_t tx = 0; tx < 800; tx += 256) {
          ++asked;
          const auto tile =
              frame->requestRender(std::min(256, 800 - tx), std::min(256, 600 - ty), 0.0f, -tx, -ty, zoom, 0, view, 1);
          done += tile && tile->ownerFlag == 0;
        }
      }
      if (done == asked) break;
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
      pump();
    }
    const Clock::time_point drawn = Clock::now();
    opens.push_back(ms(opened - start));
    tiles.push_back(ms(drawn - opened));
    std::printf("run %d: open with 500 page sizes %.1f ms, first page's tiles %.1f ms after\n", run + 1, opens.back(),
                tiles.back());
  }
  std::printf("median: open %.1f ms (goal 100), first page's tiles %.1f ms (goal 500)\n", median(opens),
              median(tiles));
  frame.reset();
  DeleteFileW(path.c_str());
  DeleteFileW(small.c_str());
  return 0;
}
