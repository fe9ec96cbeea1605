// The cast server's crash handler, first in the vectored chain: for a fault of the 0xC0
// family it hands the host one crash text per process (query 29), or, when procdump ran,
// writes the text and the trace ring to "quillora castsvr.trace" in the documents folder;
// it ends the process with -1 when the low 24 bits of the code are 0x500 or less.
// procdump.exe is started only from the program's own folder: a file dropped into the
// user's documents must not run.
#pragma once

#include <windows.h>

#include "classlib/CString.h"
#include "platform_windows/host/SharedInterface.h"

namespace castsvr {

struct CrashPlaces {
  CString programFolder;    // where procdump.exe is looked for
  CString documentsFolder;  // made current; the dump and the trace file go there
};

// The program's folder and the user's documents folder (created when missing).
CrashPlaces crashPlaces();

// Installs the handler once per process; host (not owned) and places stay in use
// until the process ends.
void installCastServerCrashHandler(SharedInterface* host, const CrashPlaces& places);

// The crash text for the exception.
CString castServerCrashText(const EXCEPTION_POINTERS& pointers, INT_PTR hostReference);

}  // namespace castsvr
