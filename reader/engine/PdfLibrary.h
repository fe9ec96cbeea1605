// Binds QuilloraPdf.dll from the folder of the running executable. The reader calls
// loadPdfLibrary once at start; a missing DLL or one of another interface version
// leaves the engine unbound and the reader says so.
#pragma once

#include "reader/engine/PdfEngine.h"

namespace quillora::pdf {

// True when the DLL is (or already was) loaded and answers this interface version.
// Loading again keeps the module that is loaded.
bool loadPdfLibrary();

// Frees the DLL; every document must be closed first.
void unloadPdfLibrary();

// The bound table, or null while no DLL is loaded.
const PdfEngine* pdfEngine();

}  // namespace quillora::pdf
