// Timing of the annotated save under Wine (not a test): a 500-page PDF in a real frame
// with the real engine, a mouse stroke on 10 of its pages, then "Save" to a new file,
// timed from the call to its return (pictures drawn and coded, the copy written and put
// in place). Prints each run and the median; the saved file stays for `qpdf --check`.
// Needs a display of at least 700 x 800 (the strokes go through the input queue).
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "classlib/CProfile.h"
#include "classlib/wnd/CWinApp.h"
#include "platform/stroke/Pens.h"
#include "platform_windows/gdi/GdiplusSession.h"
#include "platform_windows/text/LanguageText.h"
#include "reader/app/ReaderSaveTestSupport.h"
#include "reader/engine/PdfLibrary.h"
#include "reader/frame/AnnotationPictures.h"
#include "reader/testsupport/PdfFixtureWriter.h"
#include "reader/testsupport/PdfFixtures.h"

// main itself is in a file of its own: it cannot share one with the namespace main.
int runTestProgram(int, char**) {
  setvbuf(stdout, nullptr, _IONBF, 0);
  CWinApp app;
  if (!quillora::pdf::loadPdfLibrary()) {
    std::printf("QuilloraPdf.dll not found beside the program\n");
    return 1;
  }
  quillora::stroke::installPens();
  platform_windows::LoadLanguage(L"EN_US");
  AfxGetProfile().WriteProfileInt(L"PalmSize", L"Use", 0);
  platform_windows::GdiplusSession gdiplus;
  const std::string source = "many500.pdf";
  if (!quillora::pdf::testsupport::writeFileBytes(source, quillora::pdf::testsupport::many(500))) return 1;
  wchar_t full[MAX_PATH] = {};
  GetFullPathNameW(L"many500.pdf", MAX_PATH, full, nullptr);

  reader::testsupport::ReaderRig reader;
  if (!reader.open(full)) {
    std::printf("the document did not open\n");
    return 1;
  }
  reader.enterAnnotation();
  for (int32_t p = 0; p < 500; p += 50) {
    reader::testsupport::StrokeSpan span;
    if (!reader.strokeOn(p, 0.4, 0.15, &span)) {
      std::printf("no stroke on page %d\n", p + 1);
      return 1;
    }
  }
  std::vector<double> runs;
  for (int run = 0; run < 3; ++run) {
    const std::wstring target = L"many500 saved " + std::to_wstring(run) + L".pdf";
    const auto start = std::chrono::steady_clock::now();
    const int saved = reader.frame->saveAnnotatedPdf(target.c_str());
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (saved != 1) {
      std::printf("the save failed\n");
      return 1;
    }
    std::printf("run %d: %.0f ms\n", run + 1, ms);
    runs.push_back(ms);
  }
  // The two halves: the pictures, and the engine's copy with them.
  auto start = std::chrono::steady_clock::now();
  std::vector<reader::AnnotationPicture> made = reader::writeAnnotationPngs(reader.view());
  const double picturesMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::vector<PdfPagePicture> pictures;
  for (const reader::AnnotationPicture& p : made)
    pictures.push_back(PdfPagePicture{p.page, p.png.data(), static_cast<uint32_t>(p.png.size()), kPdfOk});
  start = std::chrono::steady_clock::now();
  quillora::pdf::pdfEngine()->saveAnnotated(full, L"many500 engine.pdf", pictures.data(),
                                            static_cast<int32_t>(pictures.size()));
  const double engineMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::printf("pictures %.0f ms (%zu), engine %.0f ms\n", picturesMs, made.size(), engineMs);
  std::sort(runs.begin(), runs.end());
  std::printf("P5: many500 with 10 annotated pages saved, median %.0f ms (goal 5000 ms)\n", runs[1]);
  return 0;
}
