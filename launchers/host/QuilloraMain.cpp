// "Quillora.exe": the host program of the board.
#include <windows.h>

#include "launchers/host/HostProgram.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // ExitProcess, not a return: the library's threads may still run and it is never freed.
  ExitProcess(static_cast<UINT>(host::runHostProgram(GetCommandLineW())));
}
