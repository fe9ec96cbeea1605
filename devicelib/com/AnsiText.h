#pragma once
// Texts between the sensor's bytes (the thread's ANSI code page) and COM's wide strings.
#include <string>

#include "ComBase.h"

namespace qm8_hid_library {

// A new BSTR of the text (an empty one for null); null only when out of memory.
BSTR AnsiToBstr(const char* text);
std::wstring AnsiToWide(const char* text);
// Stops at the first NUL of the BSTR.
std::string WideToAnsi(const wchar_t* text);

}  // namespace qm8_hid_library
