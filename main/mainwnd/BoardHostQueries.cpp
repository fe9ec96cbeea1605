/*
 * Answers the bars' questions by passing them to the process's host, and starts the reader from
 * the running program's own folder. launchReader builds the path, has readerCommandLine quote it
 * with the file, and creates the process; the free function reaches the same code through the one
 * instance.
 */
#include "main/mainwnd/BoardHostQueries.h"

#include <windows.h>

#include <cwchar>
#include <string>

#include "main/host/HostCalls.h"
#include "platform/Log.h"

namespace main {

namespace {
constexpr int32_t kRemoteStateCode = 12;
}

CString BoardHostQueries::queryHostString(const CString& defaultText, int32_t subCode) {
  // The main:: is needed: the bare name would find this member and call itself.
  return main::queryHostString(defaultText, subCode);
}

uint32_t BoardHostQueries::remoteState() {
  SharedInterface* host = getHost();
  return host ? static_cast<uint32_t>(host->remote(kRemoteStateCode)) : 0;
}

BOOL BoardHostQueries::launchReader(const wchar_t* file) {
  wchar_t self[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
  // A length of MAX_PATH means the path was cut off, so it cannot be used.
  if (length == 0 || length >= MAX_PATH) return FALSE;
  std::wstring program(self, length);
  program = program.substr(0, program.find_last_of(L"\\/") + 1) + L"QuilloraReader.exe";
  // The file goes as one quoted argument, never through a shell.
  std::wstring command = readerCommandLine(program, file);
  if (command.empty()) {
    quillora::logError(QX_HERE, "Main", "reader file name refused");
    return FALSE;
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // CreateProcessW may write to the command line, so it gets the string's own buffer.
  if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    quillora::logError(QX_HERE, "Main", "reader not started (%lu)", static_cast<unsigned long>(GetLastError()));
    return FALSE;
  }
  // Closing the handles does not end the reader; it only gives up this process's hold on it.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return TRUE;
}

std::wstring readerCommandLine(const std::wstring& program, const wchar_t* file) {
  std::wstring command = L"\"" + program + L"\"";
  if (!file || !*file) return command;
  if (file[0] == L'/' || std::wcschr(file, L'"')) return std::wstring();
  return command + L" \"" + file + L"\"";
}

BOOL launchReader(const wchar_t* file) { return BoardHostQueries::instance().launchReader(file); }

BoardHostQueries& BoardHostQueries::instance() {
  static BoardHostQueries queries;
  return queries;
}

}  // namespace main
