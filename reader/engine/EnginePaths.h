// File names between the engine's interface and mupdf: mupdf opens UTF-8 names (on
// Windows it turns them back into UTF-16 for the wide file API), and the engine looks
// at a file itself first so that a missing, locked or non-PDF file gets its own status.
#pragma once

#include <cstdint>
#include <string>

#include "reader/engine/PdfEngine.h"

namespace quillora::pdf::engine {

// The UTF-8 form of `path` that mupdf opens; on Windows a long absolute path gets the
// "\\?\" prefix, which lifts the 260-character limit. Empty for a malformed path.
std::string mupdfPath(const PdfPathChar* path);

// kPdfOk when `path` is a file that can be read; `head` gets its first bytes.
int32_t checkReadableFile(const PdfPathChar* path, std::string& head);

// Whether two paths name the same file as text (the caller compares identities).
bool samePathText(const PdfPathChar* a, const PdfPathChar* b);

}  // namespace quillora::pdf::engine
