// The class of the cast client's framed windows (the standby dialog, the key window).
#pragma once

namespace cast {

// Registered for the module the windows are created from: in QuilloraCast.exe that is
// the library, not the program, and a class of another module is not found.
void registerCastWindowClass(const wchar_t* name);

}  // namespace cast
