#include "reader/app/EngineDocumentSource.h"

#include "reader/engine/PdfLibrary.h"

namespace reader {

std::unique_ptr<ReaderDocument> EngineDocumentSource::open(const std::wstring& path) {
  const PdfEngine* engine = quillora::pdf::pdfEngine();
  if (!engine) return nullptr;
  PdfDocument* pdf = nullptr;
  if (engine->open(path.c_str(), &pdf) != kPdfOk) return nullptr;
  auto document = std::make_unique<ReaderDocument>();
  int32_t count = 0;
  bool ok = engine->pageCount(pdf, &count) == kPdfOk && count > 0;
  for (int32_t page = 0; ok && page < count; ++page) {
    PdfPageInfo info{};
    ok = engine->pageInfo(pdf, page, &info) == kPdfOk;
    const bool turned = info.rotation == 90 || info.rotation == 270;
    document->pages.push_back({static_cast<float>(turned ? info.height : info.width),
                               static_cast<float>(turned ? info.width : info.height)});
  }
  // The frame keeps only the sizes for now; the pages are drawn from a document of their own.
  engine->close(pdf);
  if (!ok) return nullptr;
  return document;
}

}  // namespace reader
