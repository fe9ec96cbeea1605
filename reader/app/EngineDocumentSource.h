// Documents from the bound PDF engine: a file opens when the engine opens it, and its
// pages come with their sizes as displayed (the page's own rotation applied).
#pragma once

#include <memory>
#include <string>

#include "reader/frame/ReaderDocument.h"

namespace reader {

class EngineDocumentSource : public ReaderDocumentSource {
 public:
  // Null while no engine is bound, and for any file the engine refuses.
  std::unique_ptr<ReaderDocument> open(const std::wstring& path) override;
  std::unique_ptr<ReaderDocument> openForCover(const std::wstring& path, bool* noPages) override;
  // kPdfSaveFailed while no engine is bound.
  int32_t saveAnnotated(const std::wstring& source, const std::wstring& target,
                        std::vector<PdfPagePicture>& pictures) override;
};

}  // namespace reader
