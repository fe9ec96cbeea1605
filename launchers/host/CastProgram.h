// What "QuilloraCast.exe" does with its command line: "/cast", "/castsvr N" or
// "/remote N" runs that mode of the library in this process, with a CastHost.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// A command line that names no mode, or names one badly: the library is not loaded.
constexpr int kExitBadCommandLine = 2;

struct CastCommand {
  int32_t mode = 0;  // a Mode code; 0 when the command line is bad
  int32_t argument = 0;
};

// args: the command line's arguments after the program's name.
CastCommand parseCastCommand(const std::vector<std::wstring>& args);

// The process's exit code: 0 when the mode ran, kExitBadCommandLine, or 1.
int runCastProgram(const wchar_t* commandLine);

}  // namespace host
