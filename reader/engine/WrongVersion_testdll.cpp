// A QuilloraPdf.dll of another interface version, which the binding must refuse.
#include "reader/engine/PdfEngine.h"

extern "C" __declspec(dllexport) const PdfEngine* QuilloraPdfEngine(void) {
  static const PdfEngine table = {PDF_ENGINE_INTERFACE_VERSION + 1};
  return &table;
}
