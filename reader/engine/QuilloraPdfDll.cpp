// QuilloraPdf.dll: the engine behind one export, its table of functions. Keeping mupdf
// in its own module leaves the reader free of it and the engine replaceable.
#include <windows.h>

#include "reader/engine/EngineContext.h"
#include "reader/engine/PdfEngine.h"

extern "C" __declspec(dllexport) const PdfEngine* QuilloraPdfEngine(void) { return pdfEngineTable(); }

// A thread's mupdf context goes with the thread. At the process's end the other threads are
// gone already and the heap's state unknown, so nothing is dropped then.
BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  if (reason == DLL_THREAD_DETACH || (reason == DLL_PROCESS_DETACH && reserved == nullptr))
    quillora::pdf::engine::releaseThreadContext();
  return TRUE;
}
