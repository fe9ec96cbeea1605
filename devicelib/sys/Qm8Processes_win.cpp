// clang-format off
#include <windows.h>
#include <tlhelp32.h>
// clang-format on

#include "devicelib/sys/Qm8Processes.h"

namespace qm8_hid_library {

uint32_t Qm8CurrentProcessId() { return GetCurrentProcessId(); }

bool Qm8RunningProcessIds(std::vector<uint32_t>& ids) {
  ids.clear();
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return false;
  PROCESSENTRY32 entry{};
  // Process32First fails unless the structure's size is filled in beforehand.
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
    ids.push_back(entry.th32ProcessID);
  CloseHandle(snapshot);
  // An empty list counts as a failure, because at least this process is running.
  return !ids.empty();
}

uint32_t Qm8ForegroundProcessId() {
  HWND window = GetForegroundWindow();
  if (!window) return 0;
  DWORD id = 0;
  // If the window has gone by now, id keeps its 0, the same answer as for no window.
  GetWindowThreadProcessId(window, &id);
  return id;
}

}  // namespace qm8_hid_library
