// The test programs stand in for procdump.exe: a copy of the program started with "-mp"
// writes what it was started with into "procdump-ran.txt" in its current folder.
#pragma once

#include <windows.h>

#include <shellapi.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "classlib/CString.h"

namespace main::testsupport {

inline bool startedAsProcdump(int argc, char** argv) { return argc > 1 && std::strcmp(argv[1], "-mp") == 0; }

// One line each: the program path, then each argument; then the current folder.
inline int actAsProcdump() {
  int count = 0;
  wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
  wchar_t exe[MAX_PATH];
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  wchar_t folder[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, folder);
  std::ofstream out("procdump-ran.txt", std::ios::binary);
  out << "exe " << CString(exe).toUtf8() << "\n";
  for (int i = 1; i < count; ++i) out << "arg " << CString(args[i]).toUtf8() << "\n";
  out << "cwd " << CString(folder).toUtf8() << "\n";
  LocalFree(args);
  return 0;
}

inline std::string readFile(const std::wstring& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A fresh folder under the temporary folder, with a space in its name.
inline std::wstring freshFolder(const wchar_t* name) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring folder = std::wstring(temp) + name + L" " + std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW(folder.c_str(), nullptr);
  return folder;
}

inline void removeFolder(const std::wstring& folder) {
  for (const wchar_t* name : {L"\\procdump.exe", L"\\procdump-ran.txt", L"\\quillora.trace", L"\\crash.txt"}) {
    DeleteFileW((folder + name).c_str());
  }
  RemoveDirectoryW(folder.c_str());
}

// This program, copied as folder\procdump.exe.
inline bool placeProcdump(const std::wstring& folder) {
  wchar_t exe[MAX_PATH];
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  return CopyFileW(exe, (folder + L"\\procdump.exe").c_str(), FALSE) != 0;
}

}  // namespace main::testsupport
