// The board's crash handler: the last-chance filter of the process. Exceptions that
// Windows code raises and handles itself never reach it (a first-chance handler would
// see them and end a healthy board). For a fault with a code of the 0xC0 family it hands
// the host one crash text per process (query 29) and ends the process with -1 when the
// low 24 bits of the code are 0x500 or less. When the crash dump is enabled and procdump
// ran, the text heads a trace dump in the work folder instead.
#pragma once

#include <windows.h>

#include <cstdint>
#include <utility>

#include "classlib/CString.h"
#include "main/crash/CrashDump.h"

namespace main {

// Installs the filter in front of the one set before (which gets what this one passes on).
// plan (not owned, may be null: no crash dump) must stay until removeCrashHandler.
void installCrashHandler(const CrashDumpPlan* plan = nullptr);
// Puts back the filter that was there before installCrashHandler (unless another was set
// since): the host may unload the library once the board returns.
void removeCrashHandler();

// The board's filter for a scope.
class CrashHandlerScope {
 public:
  explicit CrashHandlerScope(CrashDumpPlan plan = CrashDumpPlan()) : plan_(std::move(plan)) {
    installCrashHandler(&plan_);
  }
  ~CrashHandlerScope() { removeCrashHandler(); }
  CrashHandlerScope(const CrashHandlerScope&) = delete;
  CrashHandlerScope& operator=(const CrashHandlerScope&) = delete;

 private:
  CrashDumpPlan plan_;
};

// The address crash texts measure the faulting instruction from: the library's export.
void setCrashReferenceAddress(const void* address);

LONG WINAPI boardCrashFilter(EXCEPTION_POINTERS* pointers);

// What a crash text says, each address and register by its low 32 bits.
struct CrashFacts {
  const wchar_t* threadName;  // "main", "adv" or "hook"
  uint32_t code;
  uint32_t hostBase;
  uint32_t reference;
  uint32_t ip;
  uint32_t registers[8];  // eax ebx ecx edx edi esi ebp esp (or their 64-bit forms)
};
CString crashText(const CrashFacts& facts);

}  // namespace main
