// Timing of the page view's paint under Wine (not a test): a 1920 x 1080 client in a real
// frame showing a free zoom of several pages, every page area served at once by a stub
// cache of finished renders (so only the paint is timed: layout, cache look-ups, the
// blits, the display options and the window copy). Prints each run's median time per
// paint; the goal is 16 ms.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "classlib/wnd/CWinApp.h"
#include "reader/app/EngineDocumentSource.h"
#include "reader/app/ReaderBenchSupport.h"
#include "reader/engine/PdfLibrary.h"
#include "reader/engine/PdfLibraryLoad.h"
#include "reader/frame/CReaderFrame.h"
#include "reader/testsupport/PdfFixtureWriter.h"
#include "reader/testsupport/PdfFixtures.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

using reader::app::bench::median;
using reader::app::bench::pump;

}  // namespace

// main itself is in a file of its own: it cannot share one with the namespace main.
int runTestProgram(int, char**) {
  setvbuf(stdout, nullptr, _IONBF, 0);
  wchar_t exe[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring folder = exe;
  folder = folder.substr(0, folder.rfind(L'\\') + 1);
  if (!quillora::pdf::loadPdfLibraryFrom(folder.c_str())) {
    std::printf("QuilloraPdf.dll not found beside the program\n");
    return 1;
  }
  const std::wstring path = folder + L"bench-paint.pdf";
  quillora::pdf::testsupport::writeFileBytes("bench-paint.pdf", quillora::pdf::testsupport::many(40));
  CWinApp app;
  reader::EngineDocumentSource source;
  reader::ReaderFrameParts parts;
  parts.documents = &source;
  auto frame = std::make_unique<reader::CReaderFrame>(parts);
  if (!frame->LoadFrame()) return 1;
  frame->ShowWindow(SW_SHOW);
  if (frame->OpenFile(path.c_str()) != 1) {
    std::printf("open failed\n");
    return 1;
  }
  reader::CReaderPageView& view = frame->pageView();
  // The view alone at 1920 x 1080, over the frame's other panes.
  view.SetWindowPos(nullptr, 0, 0, 1920 + 2, 1080 + 2, SWP_NOZORDER);
  pump();
  RECT client;
  view.GetClientRect(&client);
  // Every area the paint asks for is a finished render, made once.
  std::map<std::tuple<int32_t, int32_t, float, int32_t, int32_t, float>, reader::CReaderPageView::RenderPtr> cache;
  view.requestRender = [&](int32_t w, int32_t h, float page, int32_t x, int32_t y, float zoom, int32_t rotation,
                           HWND) {
    auto& slot = cache[{w, h, page, x, y, zoom}];
    if (!slot) {
      slot = platform_windows::wDC::create(w, h, page, x, y, zoom, rotation, 0, 0);
      slot->createBitmap();
    }
    return slot;
  };
  view.releaseUnusedRenders = [](HWND) {};
  view.setZoom(0.8f);  // several pages side by side in height, a row wider than half the window
  view.buildRows();
  view.selectRow(10);
  for (int i = 0; i < 5; ++i) view.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  pump();
  std::printf("client %ld x %ld, %zu renders cached, %zu pages in view\n", client.right, client.bottom, cache.size(),
              view.visiblePages().size());
  const int kRuns = 5;
  const int kPaints = 40;
  std::vector<double> runs;
  for (int run = 0; run < kRuns; ++run) {
    std::vector<double> paints;
    for (int i = 0; i < kPaints; ++i) {
      const Clock::time_point start = Clock::now();
      view.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
      GdiFlush();
      paints.push_back(ms(Clock::now() - start));
    }
    runs.push_back(median(paints));
    std::printf("run %d: median paint %.2f ms (%d paints)\n", run + 1, runs.back(), kPaints);
  }
  std::printf("median paint over the runs: %.2f ms (goal 16 ms)\n", median(runs));
  frame->DestroyWindow();
  return 0;
}
