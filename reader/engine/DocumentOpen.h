// Opening a PDF for the engine, shared by pdfOpen and the annotated save (which opens
// its own copy): the file checks, mupdf's open with repair, the empty password, and the
// page-tree walk with its limit.
#pragma once

#include <cstdint>
#include <vector>

extern "C" {
#include <mupdf/pdf.h>
}

#include "reader/engine/PdfEngine.h"

namespace quillora::pdf::engine {

// kPdfOk with *doc owned by the caller and *pages in 1..kPdfMaxPages, or a status. With
// `pageObjects`, kPdfOk also gives each page's object in page order, kept (the caller
// drops them before the document); any other status leaves it empty.
int32_t openDocument(fz_context* ctx, const PdfPathChar* path, pdf_document** doc, int32_t* pages,
                     std::vector<pdf_obj*>* pageObjects = nullptr);

// Drops the objects and empties the list.
void dropPageObjects(fz_context* ctx, std::vector<pdf_obj*>& pageObjects);

// The status for the error mupdf has just thrown.
int32_t statusOfCaught(fz_context* ctx, int32_t otherwise);

}  // namespace quillora::pdf::engine
