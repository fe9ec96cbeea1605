// The recorder's crash handler: the process's last-chance filter, so that it sees a fault
// no one handled. A first-chance (vectored) handler would also see the exceptions that
// system code (COM, Media Foundation, DirectShow) raises and handles itself, and would end
// a healthy recording. For codes 0xC0000000 to
// 0xC0FFFFFF it hands the host one crash text per process (query 29), or, when procdump
// ran, writes the text and the trace dump to "quillora recorder.trace" in the documents
// folder; it ends the process with -1 when the low 24 bits of the code are 0x500 or less.
// procdump runs only when the user's crash-dump setting is on and only from the program
// folder: a file dropped into the user's documents must never run.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "classlib/CString.h"
#include "platform_windows/host/SharedInterface.h"

namespace quillora::record {

struct RecorderCrashSetup {
  SharedInterface* host = nullptr;      // not owned; may be null
  INT_PTR hostBase = 0;                 // what the host answered to query 30
  const void* exportAddress = nullptr;  // the library's export Quillora3
  bool dumpEnabled = false;
  std::wstring programFolder;  // where procdump.exe is looked for
  std::wstring workFolder;     // the documents folder: current on a crash
  std::wstring processName;    // what procdump dumps (the launcher's name after aliasText)
};

// Installs the filter, unless it is in place, in front of the one set before (which gets
// what this one passes on), with this setup (kept until removed).
void installRecorderCrashHandler(const RecorderCrashSetup& setup);
// Puts back the filter that was there before (unless another was set since): the host
// may unload the library once the recorder mode returns.
void removeRecorderCrashHandler();

LONG WINAPI recorderCrashHandler(EXCEPTION_POINTERS* pointers);

struct RecorderCrashFacts {
  uint32_t code;
  uint32_t hostBase;
  uint32_t exportAddress;
  uint32_t ip;
  uint32_t registers[8];  // eax ebx ecx edx edi esi ebp esp (or their 64-bit forms), low 32 bits
};
CString recorderCrashText(const RecorderCrashFacts& facts);

}  // namespace quillora::record
