// The reader mode's entry: the whole reader runs inside this one call on the calling
// thread. It sets up the process (crash handler, GDI+, the count mutex, the PDF library,
// the language), makes the frame, opens the first file of the command line, hands the
// rest to a new reader process, runs the message loop until the frame closes, and tears
// down again. What it needs of the main library comes in ReaderEntryParts.
#pragma once

#include <windows.h>

#include <string>

#include "classlib/CProfile.h"
#include "platform_windows/host/SharedInterface.h"
#include "platform_windows/modecrash/ModeCrashHandler.h"
#include "reader/app/ReaderCrashSetup.h"
#include "reader/frame/CReaderFrame.h"
#include "reader/frame/ReaderDocument.h"

namespace reader {

// Loads the PDF library: non-zero when it can be used.
using PdfLibraryLoader = int (*)();
// Until the engine is bound: says loaded.
int standInLoadPdfLibrary();

struct ReaderEntryParts {
  SharedInterface* host = nullptr;  // not owned; may be null
  HMODULE module = nullptr;         // holds the language packs
  CProfile* profile = nullptr;      // not owned; required
  PdfLibraryLoader loadPdfLibrary = standInLoadPdfLibrary;
  ReaderDocumentSource* documents = nullptr;   // not owned; null: the stand-in source
  void (*promptDefaultPdfReader)() = nullptr;  // the first-start question; null: none
  DpiForMonitor dpiForMonitor = nullptr;
  startpage::CoverSource* covers = nullptr;  // not owned; the start page's pictures
  quillora::modecrash::ModeCrashSetup crash;  // the reader's own names are filled in
  std::wstring temporaryFolder;  // empty: the user's temporary folder
};

// 1 when the frame was made (whatever became of the file), 0 when the PDF library or the
// frame could not be set up. commandLine may be null or empty.
int xReader(const wchar_t* commandLine, const ReaderEntryParts& parts);

}  // namespace reader
