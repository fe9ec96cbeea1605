// A stand-in for "Quillora.exe" beside a launcher copy: notes its start in "stub.log",
// makes the state memory after 300 ms with Quillora.dll of its own folder as the library,
// and keeps it for 5 s.
#include <windows.h>

#include <cstdio>
#include <string>

#include "launchers/host/StateMemory.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path);
  folder = folder.substr(0, folder.find_last_of(L'\\') + 1);
  if (FILE* log = _wfopen((folder + L"stub.log").c_str(), L"a")) {
    fprintf(log, "host started [%ls]\n", GetCommandLineW());
    fclose(log);
  }
  Sleep(300);
  host::StateMemory memory;
  if (memory.createOrOpen() != host::StateMemory::Opened::kCreated) return 1;
  memory.write32(host::state::kVersion, host::kHostVersion);
  memory.writeText(host::state::kLibraryPath, host::state::kLibraryPathUnits, (folder + L"Quillora.dll").c_str());
  Sleep(5000);
  return 0;
}
