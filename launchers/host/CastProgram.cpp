/*
 * Turns the command line into one cast mode and runs it through the Quillora3 export of the
 * Quillora.dll in the program's own folder. runCastProgram splits the line and parseCastCommand
 * chooses the mode; a mode left at 0 ends the run before the library is loaded. Otherwise the
 * library gets a CastHost, which is given the state memory only when that already exists.
 */
#include "launchers/host/CastProgram.h"

#include <windows.h>

#include <shellapi.h>

#include <cerrno>
#include <climits>
#include <cwchar>

#include "classlib/CString.h"
#include "launchers/host/CastHost.h"
#include "launchers/host/StateMemory.h"
#include "platform/Log.h"
#include "platform_windows/host/HostCodes.h"
#include "platform_windows/trace/SharedTraceMemory.h"

namespace host {

namespace {

using Quillora3Function = int32_t (*)(SharedInterface* host, int32_t mode, ...);

// A whole decimal number of 32 bits, sign allowed; nothing else.
bool readNumber(const std::wstring& text, int32_t& out) {
  // wcstoll would turn an empty text into 0 with end on the terminator, so it would pass as a
  // number.
  if (text.empty()) return false;
  wchar_t* end = nullptr;
  errno = 0;
  const long long value = wcstoll(text.c_str(), &end, 10);
  // "12x" leaves end on the x and 2147483648 is above INT32_MAX, so both fail; out is written only
  // on success.
  if (errno != 0 || !end || *end != 0 || text[0] == L' ' || value < INT32_MIN || value > INT32_MAX) return false;
  out = static_cast<int32_t>(value);
  return true;
}

std::wstring ownFolder() {
  wchar_t path[MAX_PATH * 2] = L"";
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH * 2);
  std::wstring folder(path, length);
  // Keeps the last backslash, so a file name can be appended directly.
  return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

}  // namespace

CastCommand parseCastCommand(const std::vector<std::wstring>& args) {
  CastCommand command;
  if (args.empty()) return command;
  const wchar_t* name = args[0].c_str();
  if (_wcsicmp(name, L"/cast") == 0) {
    if (args.size() == 1) command.mode = kModeCast;
    return command;
  }
  const bool server = _wcsicmp(name, L"/castsvr") == 0;
  if (!server && _wcsicmp(name, L"/remote") != 0) return command;
  // "/castsvr 5" gives kModeCastServer with 5; a missing, extra or malformed number leaves the
  // mode at 0.
  if (args.size() == 2 && readNumber(args[1], command.argument)) {
    command.mode = server ? kModeCastServer : kModeRemoteServer;
  }
  return command;
}

int runCastProgram(const wchar_t* commandLine) {
  platform_windows::attachProcessTracer(platform_windows::TracerOptions::forLauncher());
  int count = 0;
  wchar_t** argv = CommandLineToArgvW(commandLine, &count);
  std::vector<std::wstring> args;
  // Starts at 1 to skip the program's name; if the split fails, args stays empty and the line
  // counts as bad.
  for (int i = 1; argv && i < count; ++i) args.emplace_back(argv[i]);
  if (argv) LocalFree(argv);
  const CastCommand command = parseCastCommand(args);
  if (command.mode == 0) {
    quillora::logError(QX_HERE, "Cast", "bad command line: %s", CString(commandLine).toUtf8().c_str());
    return kExitBadCommandLine;
  }

  const std::wstring folder = ownFolder();
  // The board's host made the memory; without a board the mode runs on its own.
  static StateMemory memory;
  const bool shared = memory.open() == StateMemory::Opened::kExisting;
  HMODULE library = LoadLibraryW((folder + L"Quillora.dll").c_str());
  auto entry = library ? reinterpret_cast<Quillora3Function>(
                             reinterpret_cast<void*>(GetProcAddress(library, "Quillora3")))
                       : nullptr;
  if (!entry) {
    quillora::logError(QX_HERE, "Cast", "Quillora.dll or its Quillora3 not loaded: %lu", GetLastError());
    return 1;
  }
  static CastHost castHost(shared ? &memory : nullptr, (folder + L"Quillora.exe").c_str());
  // The entry is variadic: only the two server modes pass a third argument.
  const int32_t result = command.mode == kModeCast ? entry(&castHost, command.mode)
                                                   : entry(&castHost, command.mode, command.argument);
  quillora::logInfo(QX_HERE, "Cast", "mode %d returned %d", static_cast<int>(command.mode), static_cast<int>(result));
  // An answer of 1 from the library becomes exit code 0.
  return result == 1 ? 0 : 1;
}

}  // namespace host
