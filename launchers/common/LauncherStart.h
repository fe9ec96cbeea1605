// The whole life of a launcher process: the tracer memory, the host's state memory
// (starting the host when it is missing), the command line, the branding file (reader),
// the main library and the one call into it.
#pragma once

#include <string>

#include "launchers/args/LauncherArgs.h"
#include "launchers/common/LauncherHost.h"

namespace launcher {

// Polling for a host that was just started: every 100 ms, for at most 30 s.
constexpr unsigned kStatePollMs = 100;
constexpr unsigned kStatePollLimitMs = 30000;

// The process's exit code: 0 as the launchers' framework ended, whatever the mode
// answered, except host::kExitModeNotBuilt when the library has the mode only as a
// stand-in (it answered host::kModeNotBuilt).
int runLauncher(LauncherKind kind);

// The command line after the program name and the blanks after it, as a program's
// WinMain gets it.
std::wstring argumentsOf(const wchar_t* commandLine);

// The launcher's folder with its trailing backslash.
std::wstring ownFolder();

}  // namespace launcher
