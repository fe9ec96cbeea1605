// A look at a page's content before it is drawn or stamped: how deep its graphics
// states nest (q without Q). mupdf keeps every saved state, so 500,000 unbalanced q
// take seconds and hundreds of MB; real pages stay within PDF's own limit of 28.
#pragma once

#include <cstdint>

extern "C" {
#include <mupdf/pdf.h>
}

namespace quillora::pdf::engine {

// Deeper nesting than this refuses the page.
constexpr int32_t kMaxGraphicsNesting = 256;

struct Nesting {
  int32_t deepest = 0;   // stops counting past kMaxGraphicsNesting
  int32_t unclosed = 0;  // q left open at the end of the content
  bool cancelled = false;
};

// Scans the page's /Contents (a stream or an array of them). Throws as mupdf does.
Nesting scanNesting(fz_context* ctx, pdf_document* doc, pdf_obj* page, const fz_cookie* cookie);

}  // namespace quillora::pdf::engine
