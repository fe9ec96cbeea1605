// A stand-in for "Quillora.exe" beside a launcher copy: notes its start in "stub.log",
// makes the state memory after 300 ms with Quillora.dll of its own folder as the library,
// and keeps it for 5 s. With a file "hung" beside it, it makes nothing and waits until
// that file is gone (at most 60 s): a host that never comes up.
#include <windows.h>

#include <cstdio>
#include <string>

#include "launchers/host/ProcessTestSupport.h"
#include "launchers/host/StateMemory.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  const std::wstring folder = host::testsupport::folderOf();
  if (FILE* log = host::testsupport::openStubLog()) {
    fprintf(log, "host started [%ls]\n", GetCommandLineW());
    fclose(log);
  }
  const std::wstring hung = folder + L"hung";
  if (GetFileAttributesW(hung.c_str()) != INVALID_FILE_ATTRIBUTES) {
    for (int i = 0; i < 600 && GetFileAttributesW(hung.c_str()) != INVALID_FILE_ATTRIBUTES; ++i) Sleep(100);
    return 0;
  }
  Sleep(300);
  host::StateMemory memory;
  if (memory.createOrOpen() != host::StateMemory::Opened::kCreated) return 1;
  memory.write32(host::state::kVersion, host::kHostVersion);
  memory.writeText(host::state::kLibraryPath, host::state::kLibraryPathUnits, (folder + L"Quillora.dll").c_str());
  Sleep(5000);
  return 0;
}
