/*
 * Opens a path through the bound engine and hands back a document with its page sizes filled in;
 * annotated saves go to the same engine by path. A plain open runs through openForCover and drops
 * the no-pages answer. The engine's handle passes to the wrapper, whose destructor closes it.
 */
#include "reader/app/EngineDocumentSource.h"

#include "reader/engine/PdfLibrary.h"

namespace reader {

namespace {

// Kept open while the frame shows it: the worker draws its pages.
struct EngineDocument : ReaderDocument {
  EngineDocument(const PdfEngine* e, PdfDocument* d) : engine(e), pdf(d) {}
  ~EngineDocument() override { engine->close(pdf); }
  int32_t renderTile(int32_t page, int32_t extraTurns, double zoom, int32_t x, int32_t y, int32_t width,
                     int32_t height, uint8_t* bits, int32_t stride, PdfCancel* cancel) override {
    return engine->renderTile(pdf, page, extraTurns, zoom, x, y, width, height, bits, stride, cancel);
  }
  const PdfEngine* engine;
  PdfDocument* pdf;
};

}  // namespace

std::unique_ptr<ReaderDocument> EngineDocumentSource::open(const std::wstring& path) {
  bool noPages = false;
  return openForCover(path, &noPages);
}

std::unique_ptr<ReaderDocument> EngineDocumentSource::openForCover(const std::wstring& path, bool* noPages) {
  *noPages = false;
  const PdfEngine* engine = quillora::pdf::pdfEngine();
  if (!engine) return nullptr;
  PdfDocument* pdf = nullptr;
  const int32_t status = engine->open(path.c_str(), &pdf);
  *noPages = status == kPdfNoPages;
  // Returns before the wrapper exists, so close is not called for a refused file.
  if (status != kPdfOk) return nullptr;
  auto document = std::make_unique<EngineDocument>(engine, pdf);
  int32_t count = 0;
  bool ok = engine->pageCount(pdf, &count) == kPdfOk && count > 0;
  for (int32_t page = 0; ok && page < count; ++page) {
    PdfPageInfo info{};
    ok = engine->pageInfo(pdf, page, &info) == kPdfOk;
    // A quarter turn swaps the sides: 612 x 792 at 90 or 270 is stored as 792 x 612, while 0 and
    // 180 keep it.
    const bool turned = info.rotation == 90 || info.rotation == 270;
    document->pages.push_back({static_cast<float>(turned ? info.height : info.width),
                               static_cast<float>(turned ? info.width : info.height)});
  }
  // One page without its info refuses the whole file; dropping the document here closes pdf.
  if (!ok) return nullptr;
  return document;
}

int32_t EngineDocumentSource::saveAnnotated(const std::wstring& source, const std::wstring& target,
                                            std::vector<PdfPagePicture>& pictures) {
  const PdfEngine* engine = quillora::pdf::pdfEngine();
  if (!engine) return kPdfSaveFailed;
  return engine->saveAnnotated(source.c_str(), target.c_str(), pictures.data(), static_cast<int32_t>(pictures.size()));
}

}  // namespace reader
