// A file stream for mupdf that keeps the last block it read. mupdf's own file stream
// throws its buffer away at every seek, and loading an object seeks to it: the page-tree
// walk of a 10,000-page file made two system calls per page object, which under Wine
// was most of the open. Objects written one after another are served from one read.
#pragma once

extern "C" {
#include <mupdf/fitz.h>
}

namespace quillora::pdf::engine {

// Opens `name` (mupdf's UTF-8 form of the path) for reading; throws as fz_open_file does.
fz_stream* openFileStream(fz_context* ctx, const char* name);

}  // namespace quillora::pdf::engine
