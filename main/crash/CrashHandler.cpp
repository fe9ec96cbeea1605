/*
 * Handles the process's unhandled exceptions. The first thread to arrive with a reportable code
 * builds one text from its exception record and registers, while later ones wait for it to finish.
 * The text goes to a trace file when procdump ran and the file could be written, else to the host.
 * The shared state is atomic because several threads can fault at once. What does not end the
 * process here goes on to the filter saved at installation.
 */
#include "main/crash/CrashHandler.h"

#include <atomic>
#include <cwchar>

#include "main/host/HostCalls.h"
#include "main/host/ModeDispatch.h"
#include "main/process/BoardThreads.h"
#include "platform_windows/host/HostCodes.h"

namespace main {

namespace {

std::atomic<const void*> referenceAddress{nullptr};
std::atomic<LPTOP_LEVEL_EXCEPTION_FILTER> previousFilter{nullptr};
std::atomic<const CrashDumpPlan*> dumpPlan{nullptr};
// Set by the first crash text: one per process, whichever threads fault.
std::atomic<bool> crashTextSent{false};
// Set after the text is handed over, whereas crashTextSent is set before the work starts; a
// waiting thread sits between the two.
std::atomic<bool> crashTextDone{false};
// While set, the waiting loop ignores its 5000 ms limit, since a dump may take longer.
std::atomic<bool> dumpRunning{false};

// Its top byte is 0xC0 too, so the filter has to exclude it by value.
constexpr uint32_t kFailFast = 0xC0000602;

uint32_t low32(uintptr_t value) { return static_cast<uint32_t>(value); }

const wchar_t* threadName(DWORD thread) {
  if (thread == boardThreads().ui.load()) return L"main";
  if (thread == boardThreads().advice.load()) return L"adv";
  if (thread == boardThreads().hook.load()) return L"hook";
  // Threads the board did not start are named with the hook thread.
  return L"hook";
}

// Must run on the faulting thread: the name comes from the current thread id, the registers from
// the saved context.
CrashFacts factsOf(const EXCEPTION_POINTERS& pointers) {
  const CONTEXT& c = *pointers.ContextRecord;
  CrashFacts facts = {};
  facts.threadName = threadName(GetCurrentThreadId());
  facts.code = pointers.ExceptionRecord->ExceptionCode;
  facts.hostBase = low32(static_cast<uintptr_t>(hostBaseAddress()));
  facts.reference = low32(reinterpret_cast<uintptr_t>(referenceAddress.load()));
#if defined(_WIN64)
  facts.ip = low32(c.Rip);
  // The order is that of crashText's second line and must match in both branches.
  const DWORD64 registers[8] = {c.Rax, c.Rbx, c.Rcx, c.Rdx, c.Rdi, c.Rsi, c.Rbp, c.Rsp};
#else
  facts.ip = c.Eip;
  const DWORD registers[8] = {c.Eax, c.Ebx, c.Ecx, c.Edx, c.Edi, c.Esi, c.Ebp, c.Esp};
#endif
  for (int i = 0; i < 8; ++i) facts.registers[i] = low32(static_cast<uintptr_t>(registers[i]));
  return facts;
}

LONG passOn(EXCEPTION_POINTERS* pointers) {
  const LPTOP_LEVEL_EXCEPTION_FILTER previous = previousFilter.load();
  return previous ? previous(pointers) : EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

void installCrashHandler(const CrashDumpPlan* plan) {
  // Stored before the filter goes in, so that a fault right after installation finds its plan.
  dumpPlan.store(plan);
  const LPTOP_LEVEL_EXCEPTION_FILTER previous = SetUnhandledExceptionFilter(boardCrashFilter);
  // On a repeated installation the call returns this filter itself; saving it would make passOn
  // call boardCrashFilter without end.
  if (previous != boardCrashFilter) previousFilter.store(previous);
}

void removeCrashHandler() {
  dumpPlan.store(nullptr);
  // The call returns the filter it replaces, which shows whether another one was set since; if so,
  // the next line puts that one back.
  const LPTOP_LEVEL_EXCEPTION_FILTER current = SetUnhandledExceptionFilter(previousFilter.exchange(nullptr));
  if (current != boardCrashFilter) SetUnhandledExceptionFilter(current);
}

void setCrashReferenceAddress(const void* address) { referenceAddress.store(address); }

CString crashText(const CrashFacts& f) {
  wchar_t text[320];
  // The offsets are unsigned 32-bit differences, so an instruction below the base wraps round to a
  // large value.
  std::swprintf(text, sizeof text / sizeof text[0],
                L"Quillora Main(%ls) - Exception code:%x AfxWinMain:%x( +0x%x) Quillora3:%x( +0x%x) eip:%x\r\n"
                L"eax:%x ebx:%x ecx:%x edx:%x edi:%x esi:%x ebp:%x esp:%x",
                f.threadName, f.code, f.hostBase, f.ip - f.hostBase, f.reference, f.ip - f.reference, f.ip,
                f.registers[0], f.registers[1], f.registers[2], f.registers[3], f.registers[4], f.registers[5],
                f.registers[6], f.registers[7]);
  return CString(text);
}

LONG WINAPI boardCrashFilter(EXCEPTION_POINTERS* pointers) {
  const uint32_t code = pointers->ExceptionRecord->ExceptionCode;
  // 0xC0000005 shifted right by 24 gives 0xC0 and is handled; 0xE06D7363 gives 0xE0 and is passed
  // on.
  if ((code >> 24) != 0xC0 || code == kFailFast) return passOn(pointers);
  if (!crashTextSent.exchange(true)) {
    // One dump per process: a second faulting thread's procdump would outlive the end.
    const CrashDumpPlan* plan = dumpPlan.load();
    dumpRunning.store(plan != nullptr);
    const bool dumped = plan && runProcdump(*plan);
    dumpRunning.store(false);
    const CString text = crashText(factsOf(*pointers));
    // A trace file that cannot be written still leaves the host its text.
    if (!dumped || !writeCrashTrace(plan->workFolder, text)) {
      if (SharedInterface* host = getHost()) host->query(host::kQueryCrashText, text.GetString());
    }
    crashTextDone.store(true);
  } else {
    // Another thread is handing the host its text (or procdump is dumping the process):
    // ending the process now would lose it.
    for (int waited = 0; !crashTextDone.load() && (waited < 5000 || dumpRunning.load()); waited += 10) Sleep(10);
  }
  // 0xC0000005 leaves 5 and ends the process; 0xC0000909 leaves 0x909, above 0x500, and goes to
  // the previous filter.
  if ((code & 0xFFFFFF) <= 0x500) TerminateProcess(GetCurrentProcess(), static_cast<UINT>(-1));
  return passOn(pointers);
}

}  // namespace main
