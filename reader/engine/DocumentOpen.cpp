/*
 * Turns a path into an open document with a page count, or into a status. The file is checked
 * first and its head kept, then mupdf opens it through a stream and the page tree is walked.
 * Failures with and without a throw meet in one cleanup, and the outputs are written only on
 * success.
 */
#include "reader/engine/DocumentOpen.h"

#include <string>
#include <unordered_set>

#include "reader/engine/EnginePaths.h"
#include "reader/engine/FileStream.h"
#include "reader/engine/PageTree.h"

namespace quillora::pdf::engine {

int32_t statusOfCaught(fz_context* ctx, int32_t otherwise) {
  return fz_caught(ctx) == FZ_ERROR_MEMORY ? kPdfOutOfMemory : otherwise;
}

void dropPageObjects(fz_context* ctx, std::vector<pdf_obj*>& pageObjects) {
  for (pdf_obj* page : pageObjects) pdf_drop_obj(ctx, page);
  pageObjects.clear();
}

int32_t openDocument(fz_context* ctx, const PdfPathChar* path, pdf_document** out, int32_t* pages,
                     std::vector<pdf_obj*>* pageObjects) {
  std::string head;
  int32_t status = checkReadableFile(path, head);
  if (status != kPdfOk) return status;
  std::string name = mupdfPath(path);
  if (name.empty()) return kPdfNotFound;
  // Built before fz_try, because mupdf's errors jump with longjmp and would skip destructors
  // inside the block.
  std::unordered_set<int> seen;
  pdf_document* doc = nullptr;
  fz_stream* file = nullptr;
  // volatile, like fz_var below, keeps values changed inside fz_try valid after such a jump.
  volatile int32_t result = kPdfOk;
  volatile int32_t count = 0;
  fz_var(doc);
  fz_var(file);
  fz_try(ctx) {
    file = openFileStream(ctx, name.c_str());
    doc = pdf_open_document_with_stream(ctx, file);
    if (pdf_needs_password(ctx, doc) && !pdf_authenticate_password(ctx, doc, "")) {
      result = kPdfPasswordNeeded;
    } else {
      count = walkPageTree(ctx, doc, kPdfMaxPages, seen, pageObjects);
      if (count < 0) result = kPdfTooManyPages;
      else if (count == 0) result = kPdfNoPages;
    }
  }
  // The document holds its own reference to the stream, so this gives up only ours.
  fz_always(ctx) { fz_drop_stream(ctx, file); }
  fz_catch(ctx) {
    // mupdf repairs files whose structure is broken; one without a header and nothing to
    // repair is not a PDF at all.
    result = statusOfCaught(ctx, head.find("%PDF-") == std::string::npos ? kPdfNotPdf : kPdfDamaged);
  }
  if (result != kPdfOk) {
    // The walk may have kept some pages before it failed; they go before the document they belong
    // to.
    if (pageObjects) dropPageObjects(ctx, *pageObjects);
    pdf_drop_document(ctx, doc);
    return result;
  }
  *out = doc;
  *pages = count;
  return kPdfOk;
}

}  // namespace quillora::pdf::engine
