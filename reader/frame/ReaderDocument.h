// What the frame knows of an open document, and where it gets one from. The PDF engine
// fills this in; until it is bound, a stand-in source accepts any readable file that
// starts like a PDF and knows nothing of its pages.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "reader/engine/PdfEngine.h"

namespace reader {

// A page as displayed (its own rotation applied), in PDF points.
struct PdfPageSize {
  float width = 0;
  float height = 0;
};

struct ReaderDocument {
  virtual ~ReaderDocument() = default;
  // Draws a tile of a page as PdfEngine's renderTile does (page from 0, the tile in
  // pixels of the turned and scaled page, 32-bit pixels from the top row by stride); a
  // PdfStatus. Any thread; the document outlives every render of it. Without an engine
  // the page stays white.
  virtual int32_t renderTile(int32_t /*page*/, int32_t /*extraTurns*/, double /*zoom*/, int32_t /*x*/, int32_t /*y*/,
                             int32_t /*width*/, int32_t /*height*/, uint8_t* /*bits*/, int32_t /*stride*/,
                             PdfCancel* /*cancel*/) {
    return kPdfOk;
  }
  std::vector<PdfPageSize> pages;
};

class ReaderDocumentSource {
 public:
  virtual ~ReaderDocumentSource() = default;
  // The document at path, or null when it cannot be opened (missing, a folder, not a
  // PDF, unreadable).
  virtual std::unique_ptr<ReaderDocument> open(const std::wstring& path) = 0;
  // The same for a file's cover, on the drawing worker; *noPages tells a readable PDF
  // without pages (an empty box) from a file that cannot be read (a crossed-out box).
  virtual std::unique_ptr<ReaderDocument> openForCover(const std::wstring& path, bool* noPages) {
    std::unique_ptr<ReaderDocument> document = open(path);
    *noPages = document && document->pages.empty();
    return document;
  }
  // Writes a copy of the file at source to target with each picture stamped over its
  // page, as PdfEngine's saveAnnotated; a PdfStatus. Without an engine nothing is
  // written.
  virtual int32_t saveAnnotated(const std::wstring& /*source*/, const std::wstring& /*target*/,
                                std::vector<PdfPagePicture>& /*pictures*/) {
    return kPdfSaveFailed;
  }
};

// Refuses what is not a readable file beginning "%PDF-"; the rest opens with no pages.
class StandInDocumentSource : public ReaderDocumentSource {
 public:
  std::unique_ptr<ReaderDocument> open(const std::wstring& path) override;
};

}  // namespace reader
