// Helpers of the tests that put a device library beside the test program, where the
// binding looks for it.
#pragma once

#include <windows.h>

#include <string>

#include "main/qm8/Qm80DeviceLibrary.h"

namespace qm8 {
namespace testsupport {

inline std::wstring programFolder() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  const std::wstring program = path;
  return program.substr(0, program.rfind(L'\\') + 1);
}

// A file of this process in the temporary folder, so programs running side by side
// never share one.
inline std::string tempFile(const char* prefix, const char* name) {
  char folder[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, folder);
  return std::string(folder) + prefix + "_" + std::to_string(GetCurrentProcessId()) + "_" + name;
}

// The build's simulated device library copied beside the program; `toBuildTop` leads
// from the program's folder to the build's top ("..\\..\\").
inline bool installSimLibrary(const wchar_t* toBuildTop) {
  const std::wstring sim = programFolder() + toBuildTop + L"devicelib\\exports\\sim\\" + kDeviceLibraryName;
  return CopyFileW(sim.c_str(), (programFolder() + kDeviceLibraryName).c_str(), FALSE) != 0;
}

inline void removeDeviceLibrary() { DeleteFileW((programFolder() + kDeviceLibraryName).c_str()); }

}  // namespace testsupport
}  // namespace qm8
