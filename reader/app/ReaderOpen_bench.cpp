// Timing of a document open under Wine (not a test): PDFs of 1, 500, 1,000 and 10,000
// pages opened in a real frame (an 800 x 600 client) with the real engine, the time until
// OpenFile returns with every page's size, and until the page view has painted the first
// page from its exact render; each against the reader's goal of 100 ms (the one-page file
// gives the floor that the first render sets whatever the page count); and until the
// note's drawing road, made after that paint, is there to draw on. Then a text page's
// tiles at 150 dpi drawn 50 times into render requests, each with a bitmap of its own as
// the render cache makes them, against the same with every bitmap made anew (the pool
// emptied before each tile). Prints each run, and least / median / most of the runs.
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
#include "platform_windows/gdi/RenderBitmapPool.h"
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

void spread(const char* what, std::vector<double> v, const char* goal) {
  std::sort(v.begin(), v.end());
  std::printf("%s: least %.1f, median %.1f, most %.1f%s\n", what, v.front(), median(v), v.back(), goal);
}

// The seconds a text page's 150-dpi tiles take, drawn `pages` times into render requests
// as the drawing worker does (a request, its bitmap, the engine's render, the request let
// go of); with `fresh` every bitmap is made anew.
double textTiles(const PdfEngine* engine, PdfDocument* doc, int pages, bool fresh) {
  const double zoom = 150.0 / 72;
  const int32_t width = static_cast<int32_t>(612 * zoom), height = static_cast<int32_t>(792 * zoom);
  const Clock::time_point start = Clock::now();
  for (int page = 0; page < pages; ++page) {
    for (int32_t ty = 0; ty < height; ty += 256) {
      for (int32_t tx = 0; tx < width; tx += 256) {
        if (fresh) platform_windows::RenderBitmapPool::shared().clear();
        const auto tile = platform_windows::wDC::create(std::min(256, width - tx), std::min(256, height - ty), 0.0f,
                                                        -tx, -ty, static_cast<float>(zoom), 0, 0, 1);
        if (!tile->createBitmap()) return -1;
        uint8_t* top = reinterpret_cast<uint8_t*>(tile->bits() + static_cast<size_t>(tile->height - 1) * tile->width);
        engine->renderTile(doc, 0, 0, zoom, tx, ty, tile->width, tile->height, top, -tile->width * 4, nullptr);
      }
    }
  }
  return ms(Clock::now() - start);
}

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
  const std::wstring text = folder + L"bench-text.pdf";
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
  quillora::pdf::testsupport::writeFileBytes("bench-many1000.pdf", quillora::pdf::testsupport::many(1000));
  quillora::pdf::testsupport::writeFileBytes("bench-many10000.pdf", quillora::pdf::testsupport::many(10000));
  quillora::pdf::testsupport::writeFileBytes("bench-text.pdf", quillora::pdf::testsupport::textPage());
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

  const int kRuns = 5;
  const reader::CReaderPageView& pageView = frame->pageView();
  // The first page painted from its exact render: the view has drawn it in full.
  const auto firstPageShown = [&] {
    for (const auto& shown : pageView.visiblePages()) {
      if (shown.info.page == 0 && shown.render && !shown.approximate) return true;
    }
    return false;
  };
  // One page: the floor that the engine's first render sets whatever the page count.
  for (const int pages : {1, 500, 1000, 10000}) {
    const std::wstring file = pages == 1 ? small : folder + L"bench-many" + std::to_wstring(pages) + L".pdf";
    std::vector<double> opens, shown, inkReady;
    for (int run = 0; run < kRuns; ++run) {
      // Every other open is another file, so that each timed open replaces a document.
      frame->OpenFile(pages == 1 ? path.c_str() : small.c_str());
      pump();
      const Clock::time_point start = Clock::now();
      if (frame->OpenFile(file.c_str()) != 1 || frame->pageSizes().size() != static_cast<size_t>(pages)) {
        std::printf("open failed\n");
        return 1;
      }
      const Clock::time_point opened = Clock::now();
      // Checked after every message (the paint that shows the page posts the note's
      // drawing road, which is timed apart), and only after a paint of this document: the
      // view still lists the previous one's pages until then.
      for (;;) {
        RedrawWindow(view, nullptr, nullptr, RDW_UPDATENOW);
        if (firstPageShown()) break;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        MSG msg;
        while (!firstPageShown() && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
          TranslateMessage(&msg);
          DispatchMessageW(&msg);
        }
        if (firstPageShown()) break;
      }
      const Clock::time_point drawn = Clock::now();
      while (!pageView.strokeWorker()) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        pump();
      }
      const Clock::time_point ready = Clock::now();
      opens.push_back(ms(opened - start));
      shown.push_back(ms(drawn - start));
      inkReady.push_back(ms(ready - start));
      std::printf(
          "%d pages, run %d: open %.1f ms, first page shown %.1f ms, the note ready to draw on %.1f ms after the open "
          "began\n",
          pages, run + 1, opens.back(), shown.back(), inkReady.back());
    }
    std::printf("%d pages: ", pages);
    spread("open (ms)", opens, " (goal 100)");
    std::printf("%d pages: ", pages);
    spread("first page shown (ms)", shown, " (goal 100)");
    std::printf("%d pages: ", pages);
    spread("note ready to draw on (ms)", inkReady, "");
  }
  frame->OpenFile(small.c_str());

  const PdfEngine* engine = quillora::pdf::pdfEngine();
  PdfDocument* doc = nullptr;
  if (engine->open(text.c_str(), &doc) != kPdfOk) return 1;
  std::vector<double> pooled, fresh, ratios;
  for (int run = 0; run < kRuns; ++run) {
    fresh.push_back(textTiles(engine, doc, 50, true));
    pooled.push_back(textTiles(engine, doc, 50, false));
    ratios.push_back(pooled.back() / fresh.back());
    std::printf("run %d: 50 text pages' tiles, bitmaps reused %.0f ms, made anew %.0f ms (%.2fx)\n", run + 1,
                pooled.back(), fresh.back(), ratios.back());
  }
  engine->close(doc);
  spread("50 text pages, bitmaps reused (ms)", pooled, "");
  spread("50 text pages, bitmaps made anew (ms)", fresh, "");
  spread("reused against made anew", ratios, "");
  frame.reset();
  for (const wchar_t* name : {L"bench-many500.pdf", L"bench-many1000.pdf", L"bench-many10000.pdf", L"bench-one.pdf",
                              L"bench-text.pdf"})
    DeleteFileW((folder + name).c_str());
  return 0;
}
