// Where the window layer reports what went wrong. The layer sits below the program's
// tracer, so it writes to a sink that the mode installs at start-up (one that forwards
// to logError); until then reports go to the debugger output.
#pragma once

#include <windows.h>

// The report of one failure: the source position and the formatted text.
using AfxTraceSink = void (*)(const char* file, int line, const wchar_t* text);

// Installs a sink (null: the debugger output again); returns the one it replaces.
// Any thread.
AfxTraceSink AfxSetTraceSink(AfxTraceSink sink);

// Formats with swprintf rules (%ls for wide text) and hands the text to the sink.
void AfxTraceError(const char* file, int line, const wchar_t* format, ...);
// The same with the text of a Win32 error code appended: "...: (5) Access is denied.".
void AfxTraceLastError(const char* file, int line, DWORD error, const wchar_t* what);

#define AFX_HERE __FILE__, __LINE__
