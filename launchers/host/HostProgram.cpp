#include "launchers/host/HostProgram.h"

#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>

#include <cstdint>
#include <cwchar>
#include <string>
#include <vector>

#include "classlib/CString.h"
#include "launchers/host/AdviceRecord.h"
#include "launchers/host/BoardHost.h"
#include "launchers/host/HeldNotice.h"
#include "launchers/host/ObjectHolders.h"
#include "launchers/host/StateMemory.h"
#include "platform/Log.h"
#include "platform_windows/base/ScopedHandle.h"
#include "platform_windows/host/HostCodes.h"
#include "platform_windows/trace/SharedTraceMemory.h"

namespace host {

namespace {

using Quillora3Function = int32_t (*)(SharedInterface* host, int32_t mode, ...);

std::wstring ownFolder() {
  std::vector<wchar_t> path(32768);
  const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  std::wstring folder(path.data(), length);
  return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

bool endsWithNoCase(const std::wstring& text, const wchar_t* tail) {
  const size_t length = wcslen(tail);
  return text.size() >= length && _wcsicmp(text.c_str() + text.size() - length, tail) == 0;
}

// The library is loaded once and never freed: its threads may run until the process ends.
Quillora3Function loadLibrary(const std::wstring& path) {
  HMODULE library = LoadLibraryW(path.c_str());
  if (!library) {
    quillora::logError(QX_HERE, "Host", "Quillora.dll not loaded: %lu", GetLastError());
    return nullptr;
  }
  auto entry = reinterpret_cast<Quillora3Function>(reinterpret_cast<void*>(GetProcAddress(library, "Quillora3")));
  if (!entry) quillora::logError(QX_HERE, "Host", "Quillora3 not exported");
  return entry;
}

// An address inside this program, the reference point of crash texts.
uint32_t referenceAddress() { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&runHostProgram)); }

int runReport() {
  // Opened only: with the host gone, making the memory would let the next host take
  // itself for a second instance.
  StateMemory memory;
  if (memory.open() != StateMemory::Opened::kExisting) return 1;
  std::wstring text(memory.text(state::kCrashText), wcsnlen(memory.text(state::kCrashText), state::kCrashTextUnits - 1));
  wchar_t documents[MAX_PATH];
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, 0, documents))) return 1;
  std::wstring folder = std::wstring(documents) + L"\\Quillora3";
  CreateDirectoryW(folder.c_str(), nullptr);
  const platform_windows::ScopedHandle file(CreateFileW((folder + L"\\crash-reports.txt").c_str(), FILE_APPEND_DATA,
                                                       FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                                       nullptr));
  if (!file) return 1;
  text += L"\r\n";
  const std::string utf8 = CString(text.c_str()).toUtf8();
  DWORD written = 0;
  const bool ok = WriteFile(file.get(), utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr) &&
                  written == utf8.size();
  return ok ? 0 : 1;
}

// The running board's main window from the state memory, opened only; null when no board
// runs. Checked by its class: the memory's bytes are anyone's who made it first.
HWND runningMainWindow(StateMemory& memory) {
  if (memory.open() != StateMemory::Opened::kExisting) return nullptr;
  HWND main = memory.window(state::kMainWindow);
  wchar_t name[16] = L"";
  if (!main || !GetClassNameW(main, name, 16) || wcscmp(name, L"Quillora 3.0") != 0) return nullptr;
  return main;
}

// The memory is there but holds no window of the board's class: a host still starting,
// or another program that made it first and so keeps every board of the session from
// starting. That program is named (process id and path) and the host ends with its own
// code; 0 when a host holds the memory.
int checkStateHolder(StateMemory& memory) {
  wchar_t own[MAX_PATH * 2] = L"";
  GetModuleFileNameW(nullptr, own, MAX_PATH * 2);
  const std::vector<ObjectHolder> holders = objectHolders(memory.handle());
  for (const ObjectHolder& holder : holders) {
    if (_wcsicmp(holder.image.c_str(), own) == 0) {
      quillora::logInfo(QX_HERE, "Host", "state memory held by the starting host %lu",
                        static_cast<unsigned long>(holder.process));
      return 0;
    }
  }
  if (holders.empty()) {
    // The system did not say who holds it: a starting host stores its window soon.
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < 3000) {
      StateMemory probe;
      if (runningMainWindow(probe)) return 0;
      Sleep(100);
    }
    quillora::logError(QX_HERE, "Host", "state memory %s held by a program that cannot be named: no board starts",
                       CString(kStateMemoryName).toUtf8().c_str());
    showHeldNotice(holders);
    return kExitStateMemoryHeld;
  }
  for (const ObjectHolder& holder : holders) {
    quillora::logError(QX_HERE, "Host", "state memory %s held by process %lu (%s), no host: no board starts",
                       CString(kStateMemoryName).toUtf8().c_str(), static_cast<unsigned long>(holder.process),
                       holder.image.empty() ? "its program unknown" : CString(holder.image.c_str()).toUtf8().c_str());
  }
  showHeldNotice(holders);
  return kExitStateMemoryHeld;
}

}  // namespace

int runHostProgram(const wchar_t* commandLine) {
  platform_windows::attachProcessTracer(platform_windows::TracerOptions::forLauncher());
  int count = 0;
  wchar_t** args = CommandLineToArgvW(commandLine, &count);
  const std::wstring argument = args && count > 1 ? args[1] : L"";
  if (args) LocalFree(args);

  const std::wstring folder = ownFolder();
  const std::wstring libraryPath = folder + L"Quillora.dll";

  if (_wcsicmp(argument.c_str(), L"/report") == 0) return runReport();
  // For a shell that started the board: whether it is up, and the tray menu's Exit.
  if (_wcsicmp(argument.c_str(), L"/running") == 0) {
    StateMemory memory;
    return runningMainWindow(memory) ? 0 : 1;
  }
  if (_wcsicmp(argument.c_str(), L"/exit") == 0) {
    StateMemory memory;
    HWND main = runningMainWindow(memory);
    return main && PostMessageW(main, WM_COMMAND, kExitCommand, 0) ? 0 : 1;
  }
  if (_wcsnicmp(argument.c_str(), L"/cmd:", 5) == 0) {
    // A command for the library; the state memory is not touched.
    Quillora3Function entry = loadLibrary(libraryPath);
    static BoardHost commandHost(nullptr, (folder + L"Quillora.exe").c_str());
    return entry && entry(&commandHost, kModeCommand, kModeBoard, argument.c_str()) == 1 ? 0 : 1;
  }
  const bool database = endsWithNoCase(argument, L".quillora3");

  static StateMemory memory;
  switch (memory.createOrOpen()) {
    case StateMemory::Opened::kForeign:
    case StateMemory::Opened::kFailed:
      return 1;
    case StateMemory::Opened::kExisting: {
      // A board runs: hand it the note database and leave it running.
      StateMemory opened;
      HWND main = runningMainWindow(opened);
      if (!main) {
        if (const int held = checkStateHolder(memory)) return held;
      }
      if (database && main) {
        sendRecord(main, kDatabasePathRecord, makeTextRecord(argument.c_str()));
        quillora::logInfo(QX_HERE, "Host", "note database relayed to the running board");
      }
      return 0;
    }
    case StateMemory::Opened::kCreated:
      break;
  }
  memory.write32(state::kVersion, kHostVersion);
  memory.writeText(state::kLibraryPath, state::kLibraryPathUnits, libraryPath.c_str());
  memory.write32(state::kReferenceAddress, referenceAddress());

  Quillora3Function entry = loadLibrary(libraryPath);
  if (!entry) return 1;
  static BoardHost boardHost(&memory, (folder + L"Quillora.exe").c_str());
  const int32_t result =
      database ? entry(&boardHost, kModeBoard, 1, argument.c_str()) : entry(&boardHost, kModeBoard, 0);
  quillora::logInfo(QX_HERE, "Host", "board mode returned %d", result);
  return result == 1 ? 0 : 1;
}

}  // namespace host
