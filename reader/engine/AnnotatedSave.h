// The annotated save: a copy of a PDF in which pages carry the reader's pictures inside
// one optional-content group "Quillora", so that a viewer can hide them.
#pragma once

#include <cstdint>

extern "C" {
#include <mupdf/pdf.h>
}

#include "reader/engine/PdfEngine.h"

namespace quillora::pdf::engine {

int32_t saveAnnotated(const PdfPathChar* source, const PdfPathChar* target, PdfPagePicture* pictures,
                      int32_t pictureCount);

}  // namespace quillora::pdf::engine
