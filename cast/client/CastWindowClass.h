// The class of the cast client's framed windows (the standby dialog, the key window).
#pragma once

#include <windows.h>

namespace cast {

// Registered for the module the windows are created from: in QuilloraCast.exe that is
// the library, not the program, and a class of another module is not found.
// icon: the class's icon, null for none.
void registerCastWindowClass(const wchar_t* name, HICON icon = nullptr);

}  // namespace cast
