// Timing of the annotated save under Wine (not a test): a 500-page PDF in a real frame
// with the real engine, a mouse stroke on 10 of its pages, then "Save" to a new file,
// timed from the call to its return (pictures drawn and coded, the copy written and put
// in place). Prints each run and the median, then each phase alone (with GDI+'s PNG
// encoder and the engine's PNG road beside them); the saved file stays for
// `qpdf --check`.
// Needs a display of at least 700 x 800 (the strokes go through the input queue).
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "classlib/CProfile.h"
#include "classlib/wnd/CWinApp.h"
#include "platform/bitmap/wBitmap32.h"
#include "platform/stroke/Pens.h"
#include "platform_windows/gdi/GdiplusPngCodec.h"
#include "platform_windows/gdi/GdiplusSession.h"
#include "platform_windows/text/LanguageText.h"
#include "reader/app/ReaderSaveTestSupport.h"
#include "reader/engine/PdfLibrary.h"
#include "reader/frame/AnnotationPictures.h"
#include "reader/model/ExportPicture.h"
#include "reader/model/PictureCoding.h"
#include "reader/testsupport/PdfFixtureWriter.h"
#include "reader/testsupport/PdfFixtures.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void printPhases(reader::testsupport::ReaderRig& reader, const wchar_t* source) {
  reader::CReaderPageView& view = reader.view();
  const quillora::document::QuilloraMetaDocument& meta = *view.noteArchive()->meta();
  const reader::model::ExportPicture size =
      reader::model::exportPicture({meta.pageWidth(), meta.pageHeight(), meta.extra(), meta.marginLeft(),
                                    meta.marginTop(), meta.marginRight(), meta.marginBottom()});
  std::vector<double> blank, draw, gdiplus, coding, pictures, engineNone, enginePlanes, enginePngs;
  for (int run = 0; run < 3; ++run) {
    // What a fresh picture per page cost: the save now keeps one.
    auto start = Clock::now();
    for (int i = 0; i < 10; ++i) {
      quillora::Ptr<quillora::bitmap::wBitmap32> b = quillora::bitmap::wBitmap32::create(size.width, size.height);
      b->Clear();
    }
    blank.push_back(msSince(start));

    quillora::Ptr<quillora::bitmap::wBitmap32> bitmap = quillora::bitmap::wBitmap32::create(size.width, size.height);
    quillora::Ptr<quillora::bitmap::wBitmap32> scratch;
    platform_windows::GdiplusPngCodec gdip;
    double drawMs = 0, gdiplusMs = 0, codingMs = 0;
    for (int32_t g = 0; g < view.pageCount(); ++g) {
      quillora::Ptr<quillora::document::QuilloraPage> page = view.noteStorage()->getPageCopy(g);
      if (!page || page->count() == 0) continue;
      start = Clock::now();
      bitmap->Clear();
      view.drawPageForExport(bitmap.get(), page, size.area.left, size.area.top, size.area.right, size.area.bottom,
                             &scratch);
      drawMs += msSince(start);
      const uint32_t* words = reinterpret_cast<const uint32_t*>(bitmap->pixels());
      start = Clock::now();
      quillora::Bytes png;
      gdip.encode(words, size.width, size.height, size.width, png);
      gdiplusMs += msSince(start);
      start = Clock::now();
      reader::model::CodedPicture coded;
      reader::model::codePicture(words, size.width, size.height, size.width, coded);
      codingMs += msSince(start);
    }
    draw.push_back(drawMs);
    gdiplus.push_back(gdiplusMs);
    coding.push_back(codingMs);

    start = Clock::now();
    std::vector<reader::AnnotationPicture> made = reader::writeAnnotationPngs(view);
    pictures.push_back(msSince(start));

    start = Clock::now();
    quillora::pdf::pdfEngine()->saveAnnotated(source, L"many500 engine.pdf", nullptr, 0);
    engineNone.push_back(msSince(start));

    std::vector<PdfPagePicture> planes, pngs;
    for (const reader::AnnotationPicture& p : made) {
      PdfPagePicture picture{p.page, nullptr, 0, kPdfOk};
      picture.colour = p.coded.colour.data();
      picture.colourLength = static_cast<uint32_t>(p.coded.colour.size());
      picture.alpha = p.coded.alpha.data();
      picture.alphaLength = static_cast<uint32_t>(p.coded.alpha.size());
      picture.width = p.width;
      picture.height = p.height;
      planes.push_back(picture);
      pngs.push_back(PdfPagePicture{p.page, p.coded.png.data(), static_cast<uint32_t>(p.coded.png.size()), kPdfOk});
    }
    start = Clock::now();
    quillora::pdf::pdfEngine()->saveAnnotated(source, L"many500 engine.pdf", planes.data(),
                                              static_cast<int32_t>(planes.size()));
    enginePlanes.push_back(msSince(start));
    start = Clock::now();
    quillora::pdf::pdfEngine()->saveAnnotated(source, L"many500 engine png.pdf", pngs.data(),
                                              static_cast<int32_t>(pngs.size()));
    enginePngs.push_back(msSince(start));
  }
  std::printf(
      "phases (medians of 3, ms): 10 fresh pictures %.0f; draw %.0f, GDI+ PNG %.0f, PNG and planes %.0f; "
      "writeAnnotationPngs %.0f; engine without pictures %.0f, with the planes %.0f, with the PNGs %.0f\n",
      median(blank), median(draw), median(gdiplus), median(coding), median(pictures), median(engineNone),
      median(enginePlanes), median(enginePngs));
}

}  // namespace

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
  // Where the time goes: each phase alone, three times, medians.
  printPhases(reader, full);
  std::sort(runs.begin(), runs.end());
  std::printf("P5: many500 with 10 annotated pages saved, median %.0f ms (goal 5000 ms)\n", runs[1]);
  return 0;
}
