/*
 * Turns a fault in this process into a one-time report. Installing stores the host and a heap copy
 * of the two folders in file-level variables, because the system calls the handler with nothing
 * but the exception. On a fault the handler makes the documents folder current, tries procdump,
 * builds the text, and sends it either to the trace file or to the host. The variables must be set
 * before the handler is registered, since a fault can arrive right after that.
 */
#include "castsvr/CastServerCrash.h"

#include <shlobj.h>

#include <atomic>
#include <cstdint>
#include <cwchar>
#include <vector>

#include "classlib/CFile.h"
#include "platform/Tracer.h"

namespace castsvr {

namespace {

constexpr int32_t kQueryCrashText = 29;
constexpr int32_t kQueryReference = 30;

SharedInterface* crashHost = nullptr;
CrashPlaces* places = nullptr;  // made once, never freed: the handler may run at any time
std::atomic<bool> installed{false};
// Set before the report starts, so a second fault, even one raised while reporting, skips straight
// to the termination check.
std::atomic<bool> textSent{false};

// Offsets between two shortened addresses stay right modulo 2^32.
uint32_t low32(uintptr_t value) { return static_cast<uint32_t>(value); }

// The entry the text measures from: this module's own entry point stands for Quillora3.
uint32_t moduleReference() {
  HMODULE self = nullptr;
  // The handle is the module's load address; the flags look it up from an address inside the
  // module and take no reference, so there is nothing to free.
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&moduleReference), &self);
  return low32(reinterpret_cast<uintptr_t>(self));
}

// Starts folder\procdump.exe " -mp QuilloraCast.exe" and waits for it: true when it ran.
bool runProcdump(const CString& folder) {
  const CString program = folder + CString(L"\\procdump.exe");
  const DWORD attributes = GetFileAttributesW(program.GetString());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
  std::wstring line = L"\"" + std::wstring(program.GetString()) + L"\" -mp QuilloraCast.exe";
  // CreateProcessW may write into its command line, so it gets a private, zero-terminated copy.
  std::vector<wchar_t> writable(line.begin(), line.end());
  writable.push_back(0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // The full path as application name rules out a search, and the null directory lets the child
  // inherit the documents folder set by crashHandler.
  if (!CreateProcessW(program.GetString(), writable.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    return false;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

LONG CALLBACK crashHandler(EXCEPTION_POINTERS* pointers) {
  const uint32_t code = pointers->ExceptionRecord->ExceptionCode;
  // 0xC0000005 passes; a C++ exception, 0xE06D7363, has 0xE0 on top and goes on to the next
  // handler.
  if ((code >> 24) != 0xC0) return EXCEPTION_CONTINUE_SEARCH;
  if (!textSent.exchange(true)) {
    if (places) SetCurrentDirectoryW(places->documentsFolder.GetString());
    const bool dumped = places && runProcdump(places->programFolder);
    const INT_PTR reference = crashHost ? crashHost->query(kQueryReference) : 0;
    const CString text = castServerCrashText(*pointers, reference);
    bool written = false;
    if (dumped) {
      CFile file;
      if (file.Open(CString(L"quillora castsvr.trace"), CFile::modeCreate | CFile::modeWrite)) {
        quillora::writeTraceDump(text.GetString(), file);
        written = true;
      }
    }
    // Also reached when the dump ran but the trace file could not be opened.
    if (!written && crashHost) crashHost->query(kQueryCrashText, text.GetString());
  }
  // 0xC0000005 leaves 5 and ends the process; 0xC06D007E leaves 0x6D007E and is passed on.
  if ((code & 0xFFFFFF) <= 0x500) TerminateProcess(GetCurrentProcess(), static_cast<UINT>(-1));
  return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

CrashPlaces crashPlaces() {
  CrashPlaces p;
  wchar_t path[MAX_PATH] = {};
  HMODULE self = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&crashPlaces), &self);
  if (GetModuleFileNameW(self, path, MAX_PATH)) {
    // Cuts the file name and the backslash before it; runProcdump adds its own.
    if (wchar_t* slash = std::wcsrchr(path, L'\\')) *slash = 0;
    p.programFolder = CString(path);
  }
  wchar_t documents[MAX_PATH] = {};
  if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, 0, documents))) {
    p.documentsFolder = CString(documents);
  }
  return p;
}

void installCastServerCrashHandler(SharedInterface* host, const CrashPlaces& where) {
  if (installed.exchange(true)) return;
  crashHost = host;
  places = new CrashPlaces(where);
  AddVectoredExceptionHandler(1, crashHandler);
}

CString castServerCrashText(const EXCEPTION_POINTERS& pointers, INT_PTR hostReference) {
  const CONTEXT& c = *pointers.ContextRecord;
#if defined(_WIN64)
  const uint32_t ip = low32(c.Rip);
  const DWORD64 r[8] = {c.Rax, c.Rbx, c.Rcx, c.Rdx, c.Rdi, c.Rsi, c.Rbp, c.Rsp};
#else
  const uint32_t ip = c.Eip;
  const DWORD r[8] = {c.Eax, c.Ebx, c.Ecx, c.Edx, c.Edi, c.Esi, c.Ebp, c.Esp};
#endif
  const uint32_t host = low32(static_cast<uintptr_t>(hostReference));
  const uint32_t reference = moduleReference();
  wchar_t text[320];
  // Fourteen values of at most 8 hex digits plus the fixed text stay below 320 characters. Without
  // a host the first offset equals eip.
  std::swprintf(text, sizeof text / sizeof text[0],
                L"Quillora CastSvr - Exception code:%x AfxWinMain:%x( +0x%x) Quillora3:%x( +0x%x) eip:%x\r\n"
                L"eax:%x ebx:%x ecx:%x edx:%x edi:%x esi:%x ebp:%x esp:%x",
                pointers.ExceptionRecord->ExceptionCode, host, ip - host, reference, ip - reference, ip,
                low32(static_cast<uintptr_t>(r[0])), low32(static_cast<uintptr_t>(r[1])),
                low32(static_cast<uintptr_t>(r[2])), low32(static_cast<uintptr_t>(r[3])),
                low32(static_cast<uintptr_t>(r[4])), low32(static_cast<uintptr_t>(r[5])),
                low32(static_cast<uintptr_t>(r[6])), low32(static_cast<uintptr_t>(r[7])));
  return CString(text);
}

}  // namespace castsvr
