// What "Quillora.exe" does with its command line: the board (and a note database to
// restore), a command for the library ("/cmd:..."), the crash reporter ("/report"),
// whether a board runs ("/running") and its Exit ("/exit"), or, when a board runs already,
// the relay of the note database to it.
#pragma once

namespace host {

// The exit code when another program, no host, holds the state memory: no board can
// start in this session until it lets go. The trace names it.
constexpr int kExitStateMemoryHeld = 3;

// The process's exit code: 0 when the board ran, the relay or the report was done.
int runHostProgram(const wchar_t* commandLine);

}  // namespace host
