// "QuilloraRecorder.exe": starts the recorder mode of the main library (or its command mode).
#include <windows.h>

#include "launchers/common/LauncherStart.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // ExitProcess, not a return: threads the mode started may still run.
  ExitProcess(static_cast<UINT>(launcher::runLauncher(launcher::LauncherKind::kRecorder)));
}
