// Counts a document's pages by walking its page tree, never trusting /Count: a lying
// count or a node that holds its own ancestor must not make the reader loop over a
// million pages or forever. The walk also mends the tree in memory (kids that are no
// dictionary or repeat a node are dropped, every /Count is set to what was found), so
// mupdf's own page lookups afterwards agree with the walk.
#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

extern "C" {
#include <mupdf/pdf.h>
}

namespace quillora::pdf::engine {

// Pages found (0..limit), or -1 when there are more than `limit`. Throws as mupdf does;
// `seen` belongs to the caller (declared outside its fz_try) so that a throw leaks nothing.
// When `pages` is given, each page's object is appended in page order, kept (the caller
// drops them with pdf_drop_obj, also after a throw).
int32_t walkPageTree(fz_context* ctx, pdf_document* doc, int32_t limit, std::unordered_set<int>& seen,
                     std::vector<pdf_obj*>* pages = nullptr);

}  // namespace quillora::pdf::engine

namespace quillora::pdf::engine {

// The page's /Rotate (inherited too) snapped to 0, 90, 180 or 270, as mupdf draws it.
int32_t pageRotation(fz_context* ctx, pdf_obj* page);

}  // namespace quillora::pdf::engine
