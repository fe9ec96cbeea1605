// QuilloraPdf.dll: the engine behind one export, its table of functions. Keeping mupdf
// in its own module leaves the reader free of it and the engine replaceable.
#include "reader/engine/PdfEngine.h"

extern "C" __declspec(dllexport) const PdfEngine* QuilloraPdfEngine(void) { return pdfEngineTable(); }
