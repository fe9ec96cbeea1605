/*
 * Turns an unhandled fault into one crash text and decides whether the process ends. Installing
 * stores the setup and puts the filter in place; on a fault the filter runs procdump, formats the
 * registers and writes the trace file or queries the host. The setup is plain shared data, while
 * atomics settle which thread reports and which filter comes next.
 */
#include "platform_windows/modecrash/ModeCrashHandler.h"

#include <atomic>
#include <cwchar>

#include "classlib/CMemFile.h"
#include "platform/Log.h"
#include "platform/Tracer.h"

namespace quillora::modecrash {

namespace {

constexpr int32_t kQueryCrashText = 29;

ModeCrashSetup processSetup;
std::atomic<LPTOP_LEVEL_EXCEPTION_FILTER> previousFilter{nullptr};
// The first faulting thread sets textStarted and reports; the others wait for textDone. Removing
// the handler resets neither, so a reinstalled one reports no second text.
std::atomic<bool> textStarted{false};
std::atomic<bool> textDone{false};
std::atomic<bool> installed{false};

uint32_t low32(uintptr_t value) { return static_cast<uint32_t>(value); }

ModeCrashFacts factsOf(const EXCEPTION_POINTERS& pointers) {
  const CONTEXT& c = *pointers.ContextRecord;
  ModeCrashFacts facts = {};
  facts.code = pointers.ExceptionRecord->ExceptionCode;
  facts.hostBase = low32(static_cast<uintptr_t>(processSetup.hostBase));
  facts.exportAddress = low32(reinterpret_cast<uintptr_t>(processSetup.exportAddress));
#if defined(_WIN64)
  facts.ip = low32(c.Rip);
  const DWORD64 registers[8] = {c.Rax, c.Rbx, c.Rcx, c.Rdx, c.Rdi, c.Rsi, c.Rbp, c.Rsp};
#else
  facts.ip = c.Eip;
  const DWORD registers[8] = {c.Eax, c.Ebx, c.Ecx, c.Edx, c.Edi, c.Esi, c.Ebp, c.Esp};
#endif
  for (int i = 0; i < 8; ++i) facts.registers[i] = low32(static_cast<uintptr_t>(registers[i]));
  return facts;
}

std::wstring withSlash(const std::wstring& folder) {
  if (folder.empty() || folder.back() == L'\\') return folder;
  return folder + L"\\";
}

// True means procdump was started and has exited; its exit code is not looked at. The wait keeps
// this process alive while it is being dumped.
bool runProcdump() {
  if (!processSetup.dumpEnabled || processSetup.programFolder.empty() || processSetup.processName.empty()) return false;
  const std::wstring program = withSlash(processSetup.programFolder) + L"procdump.exe";
  const DWORD attributes = GetFileAttributesW(program.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
  // CreateProcessW may write into its command line, hence a modifiable string rather than a
  // constant.
  std::wstring line = L"\"" + program + L"\" -mp " + processSetup.processName;
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(program.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return false;
  }
  CloseHandle(process.hThread);
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hProcess);
  return true;
}

// Succeeds only when the whole dump was written; an earlier trace file is replaced.
bool writeTraceFile(const CString& text) {
  if (processSetup.traceFile.empty()) return false;
  CMemFile dump(1024);
  quillora::writeTraceDump(text.GetString(), dump);
  const HANDLE file =
      CreateFileW(processSetup.traceFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const DWORD size = static_cast<DWORD>(dump.GetLength());
  const bool ok = WriteFile(file, dump.GetData(), size, &written, nullptr) && written == size;
  CloseHandle(file);
  return ok;
}

LONG passOn(EXCEPTION_POINTERS* pointers) {
  const LPTOP_LEVEL_EXCEPTION_FILTER previous = previousFilter.load();
  return previous ? previous(pointers) : EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

void installModeCrashHandler(const ModeCrashSetup& setup) {
  if (installed.exchange(true)) return;
  // Stored before the filter goes in, since a fault may call the handler at once.
  processSetup = setup;
  const LPTOP_LEVEL_EXCEPTION_FILTER previous = SetUnhandledExceptionFilter(modeCrashHandler);
  // Keeping our own filter as the previous one would make passOn call the handler without end.
  if (previous != modeCrashHandler) previousFilter.store(previous);
}

void removeModeCrashHandler() {
  if (!installed.exchange(false)) return;
  const LPTOP_LEVEL_EXCEPTION_FILTER current = SetUnhandledExceptionFilter(previousFilter.exchange(nullptr));
  // A filter set after ours came back from the call above, so it is put in place again.
  if (current != modeCrashHandler) SetUnhandledExceptionFilter(current);
}

// Offsets are differences of low 32-bit halves: ip 0x00401234 with base 0x00400000 gives 0x1234.
// An ip below the base wraps round.
CString modeCrashText(const std::wstring& title, const ModeCrashFacts& f) {
  wchar_t text[360];
  std::swprintf(text, sizeof text / sizeof text[0],
                L"Quillora %ls - Exception code:%x AfxWinMain:%x( +0x%x) Quillora3:%x( +0x%x) eip:%x\r\n"
                L"eax:%x ebx:%x ecx:%x edx:%x edi:%x esi:%x ebp:%x esp:%x",
                title.c_str(), f.code, f.hostBase, f.ip - f.hostBase, f.exportAddress, f.ip - f.exportAddress, f.ip,
                f.registers[0], f.registers[1], f.registers[2], f.registers[3], f.registers[4], f.registers[5],
                f.registers[6], f.registers[7]);
  return CString(text);
}

LONG WINAPI modeCrashHandler(EXCEPTION_POINTERS* pointers) {
  const uint32_t code = pointers->ExceptionRecord->ExceptionCode;
  // 0xC0000005 (access violation) goes on from here; a C++ exception, 0xE06D7363, has 0xE0 on top
  // and is passed on.
  if ((code >> 24) != 0xC0) return passOn(pointers);
  // Comes before procdump starts, because the child inherits the current folder and a relative
  // trace file name resolves against it.
  if (!processSetup.workFolder.empty()) SetCurrentDirectoryW(processSetup.workFolder.c_str());
  if (!textStarted.exchange(true)) {
    const bool dumped = runProcdump();
    const CString text = modeCrashText(processSetup.title, factsOf(*pointers));
    if (processSetup.logCategory) quillora::logDebug(QX_HERE, processSetup.logCategory, "%s", text.toUtf8().c_str());
    // A trace file that cannot be written still leaves the host its text.
    if ((!dumped || !writeTraceFile(text)) && processSetup.host) {
      processSetup.host->query(kQueryCrashText, text.GetString());
    }
    // Set once the file or the query is finished, as a waiting thread may end the process right
    // after.
    textDone.store(true);
  } else {
    // Another thread is handing over the text: ending the process now would lose it.
    for (int waited = 0; !textDone.load() && waited < 60000; waited += 10) Sleep(10);
  }
  // 0xC0000005 leaves 5 and ends the process here; 0xC06D007E leaves 0x6D007E, above the limit,
  // and goes to the previous filter.
  if ((code & 0xFFFFFF) <= 0x500) TerminateProcess(GetCurrentProcess(), static_cast<UINT>(-1));
  return passOn(pointers);
}

}  // namespace quillora::modecrash
