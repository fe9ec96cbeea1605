/*
 * Runs the reader with what it needs of the main library. readerMode takes the command line from
 * the argument list, fills the parts with the host, profile, document and cover sources and crash
 * data, and calls xReader. The PDF library is unloaded only after xReader has returned.
 */
#include "main/modes/ReaderMode.h"

#include "classlib/CProfile.h"
#include "main/crash/CrashDump.h"
#include "main/host/CodeModule.h"
#include "main/host/HostCalls.h"
#include "main/host/ModeDispatch.h"
#include "main/modes/CommandMode.h"
#include "main/process/EntryPoints.h"
#include "reader/app/EngineDocumentSource.h"
#include "reader/app/ReaderEntry.h"
#include "reader/engine/PdfLibrary.h"
#include "reader/startpage/EngineCoverSource.h"

namespace main {

namespace {

int loadReaderEngine() { return quillora::pdf::loadPdfLibrary() ? 1 : 0; }

}  // namespace

int32_t readerMode(va_list args) {
  const wchar_t* commandLine = va_arg(args, const wchar_t*);
  CProfile& profile = AfxGetProfile();
  reader::ReaderEntryParts parts;
  parts.host = getHost();
  parts.module = codeModule();
  parts.profile = &profile;
  parts.loadPdfLibrary = loadReaderEngine;
  // The parts hold only the addresses of documents and covers, so both must outlive the xReader
  // call.
  reader::EngineDocumentSource documents;
  parts.documents = &documents;
  reader::startpage::EngineCoverSource covers(&quillora::pdf::pdfEngine);
  parts.covers = &covers;
  // The lambda fills in the default system argument, which a plain function pointer would not
  // carry.
  parts.promptDefaultPdfReader = [] { promptDefaultPdfReader(); };
  parts.dpiForMonitor = entryPoints().getDpiForMonitor;
  const CrashDumpPlan plan = crashDumpPlanFor(profile, CString(L"QuilloraReader.exe"));
  parts.crash.host = getHost();
  parts.crash.hostBase = hostBaseAddress();
  parts.crash.exportAddress = reinterpret_cast<const void*>(GetProcAddress(codeModule(), "Quillora3"));
  parts.crash.dumpEnabled = plan.enabled;
  parts.crash.programFolder = plan.programFolder.toWide();
  parts.crash.workFolder = plan.workFolder.toWide();
  const int32_t result = reader::xReader(commandLine, parts);
  quillora::pdf::unloadPdfLibrary();
  return result;
}

}  // namespace main
