// What the launcher and host process tests share: copies of the built programs in a
// scratch folder, their runs with a time limit, and the log "stub.log" that the stand-ins
// beside them (libraries and a host program) write into their own folder. Test code only.
#pragma once

#include <windows.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "classlib/CString.h"

namespace host {
namespace testsupport {

// The folder, with its trailing backslash, of the module that holds the address; of the
// program when there is none.
inline std::wstring folderOf(const void* address = nullptr) {
  HMODULE module = nullptr;
  if (address) {
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       static_cast<LPCWSTR>(address), &module);
  }
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(module, path, MAX_PATH);
  std::wstring folder(path);
  return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

// A stand-in's "stub.log" beside the module it is built into, opened to append a line.
inline FILE* openStubLog() {
  static const char inThisModule = 0;  // each library and program has its own
  return _wfopen((folderOf(&inThisModule) + L"stub.log").c_str(), L"a");
}

// A text argument as the stand-ins log it: UTF-8, "(null)" for none.
inline std::string utf8(const wchar_t* text) { return text ? CString(text).toUtf8() : "(null)"; }

// A folder of the test's own, "name-PID\" in the temporary folder.
inline std::wstring makeScratchFolder(const wchar_t* name) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring folder = std::wstring(temp) + name + L"-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
  CreateDirectoryW(folder.c_str(), nullptr);
  return folder;
}

// Deletes the files in the folder, then the folder.
inline void removeScratchFolder(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileW((folder + found.cFileName).c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  RemoveDirectoryW(folder.c_str());
}

// Copies a file of the build, named from this test program's folder, into the folder as `as`.
inline bool placeBuilt(const wchar_t* built, const std::wstring& folder, const wchar_t* as) {
  return CopyFileW((folderOf() + built).c_str(), (folder + as).c_str(), FALSE) != FALSE;
}

// Starts the program with the arguments in the working folder (this one's when null); its
// process, null when it did not start.
inline HANDLE startProgram(const std::wstring& path, const std::wstring& arguments,
                           const wchar_t* workingFolder = nullptr) {
  std::wstring commandLine = L"\"" + path + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, workingFolder, &startup,
                      &process))
    return nullptr;
  CloseHandle(process.hThread);
  return process.hProcess;
}

// Waits for the process to end, handling this thread's messages meanwhile: the program
// may call a window of the test. Its exit code, or -1 when it still ran after limitMs (it
// is ended then). The handle is closed.
inline int awaitExit(HANDLE process, DWORD limitMs) {
  const DWORD start = GetTickCount();
  for (DWORD spent = 0; spent < limitMs; spent = GetTickCount() - start) {
    const DWORD slice = limitMs - spent < 100 ? limitMs - spent : 100;
    if (MsgWaitForMultipleObjects(1, &process, FALSE, slice, QS_ALLINPUT) == WAIT_OBJECT_0) break;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }
  DWORD code = STILL_ACTIVE;
  if (WaitForSingleObject(process, 0) == WAIT_OBJECT_0) GetExitCodeProcess(process, &code);
  else TerminateProcess(process, 99);
  CloseHandle(process);
  return code == STILL_ACTIVE ? -1 : static_cast<int>(code);
}

// Runs the program of the folder with the arguments there; its exit code, -1 when it still
// ran after limitMs, -2 when it did not start.
inline int runProgram(const std::wstring& folder, const wchar_t* program, const std::wstring& arguments,
                      DWORD limitMs = 10000) {
  HANDLE process = startProgram(folder + program, arguments, folder.c_str());
  return process ? awaitExit(process, limitMs) : -2;
}

// The whole text of the file; empty when there is none.
inline std::string readText(const std::wstring& path) {
  std::ifstream file(path.c_str());
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace testsupport
}  // namespace host
