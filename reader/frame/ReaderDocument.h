// What the frame knows of an open document, and where it gets one from. The PDF engine
// fills this in; until it is bound, a stand-in source accepts any readable file that
// starts like a PDF and knows nothing of its pages.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace reader {

// A page as displayed (its own rotation applied), in PDF points.
struct PdfPageSize {
  float width = 0;
  float height = 0;
};

struct ReaderDocument {
  std::vector<PdfPageSize> pages;
};

class ReaderDocumentSource {
 public:
  virtual ~ReaderDocumentSource() = default;
  // The document at path, or null when it cannot be opened (missing, a folder, not a
  // PDF, unreadable).
  virtual std::unique_ptr<ReaderDocument> open(const std::wstring& path) = 0;
};

// Refuses what is not a readable file beginning "%PDF-"; the rest opens with no pages.
class StandInDocumentSource : public ReaderDocumentSource {
 public:
  std::unique_ptr<ReaderDocument> open(const std::wstring& path) override;
};

}  // namespace reader
