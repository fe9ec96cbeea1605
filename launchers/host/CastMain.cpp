// "QuilloraCast.exe": the host program of the cast and remote modes, one mode a process.
#include <windows.h>

#include "launchers/host/CastProgram.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // ExitProcess, not a return: the library's threads may still run and it is never freed.
  ExitProcess(static_cast<UINT>(host::runCastProgram(GetCommandLineW())));
}
