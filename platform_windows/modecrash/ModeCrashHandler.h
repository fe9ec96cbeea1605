// The crash handler of a mode that runs in a process of its own (the reader, the
// recorder): the process's last-chance filter, so that it sees a fault of any of its
// threads that nothing handled. Exceptions that system code (COM, Media Foundation,
// DirectShow) raises and handles itself never reach it: a first-chance (vectored) handler
// would see those too and end a healthy mode. For codes 0xC0000000 to 0xC0FFFFFF it hands
// the host one crash text per process (query 29) or, when "procdump.exe" ran, writes the
// text and the trace dump to the mode's trace file in the documents folder; it ends the
// process with -1 when the low 24 bits of the code are 0x500 or less, and passes the rest
// on. procdump is taken from the program folder only, and only when the user's crash-dump
// setting is on: a file dropped in a user folder must never run.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "classlib/CString.h"
#include "platform_windows/host/SharedInterface.h"

namespace quillora::modecrash {

struct ModeCrashSetup {
  std::wstring title;        // the text's "Quillora <title> - Exception code:…"
  std::wstring traceFile;    // written in workFolder when procdump ran
  std::wstring processName;  // what procdump dumps
  const char* logCategory = nullptr;  // the text also goes to the log under it; null: not
  SharedInterface* host = nullptr;    // not owned; may be null
  INT_PTR hostBase = 0;               // what the host answered to query 30
  const void* exportAddress = nullptr;  // the library's export Quillora3
  bool dumpEnabled = false;
  std::wstring programFolder;  // where procdump.exe is looked for
  std::wstring workFolder;     // the documents folder: the current folder on a crash
};

// Installs the filter, unless it is in place, in front of the one set before (which gets
// what this one passes on), with this setup (kept until removed).
void installModeCrashHandler(const ModeCrashSetup& setup);
// Puts back the filter that was there before (unless another was set since): the host
// may unload the library once the mode returns.
void removeModeCrashHandler();

LONG WINAPI modeCrashHandler(EXCEPTION_POINTERS* pointers);

struct ModeCrashFacts {
  uint32_t code;
  uint32_t hostBase;
  uint32_t exportAddress;
  uint32_t ip;
  uint32_t registers[8];  // eax ebx ecx edx edi esi ebp esp (or their 64-bit forms), low 32 bits
};
CString modeCrashText(const std::wstring& title, const ModeCrashFacts& facts);

}  // namespace quillora::modecrash
