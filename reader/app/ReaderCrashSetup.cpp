/*
 * Sets three names on its own copy of the caller's setup; other fields pass through.
 */
#include "reader/app/ReaderCrashSetup.h"

namespace reader {

quillora::modecrash::ModeCrashSetup readerCrashSetup(quillora::modecrash::ModeCrashSetup setup) {
  setup.title = L"Reader";
  setup.traceFile = L"quillora reader.trace";
  setup.processName = L"QuilloraReader.exe";
  return setup;
}

}  // namespace reader
