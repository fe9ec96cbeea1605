// 8-bit text of the system's ANSI code page to and from UTF-16: the trace ring, zip entry
// names and other Win32 "A" text. Natively the 8-bit text is UTF-8 (invalid bytes become
// U+FFFD).
#pragma once

#include <string>
#include <string_view>

#include "os/Utf16.h"

namespace quillora::os {

Utf16String ansiToUtf16(std::string_view text);
// Characters the code page lacks become its default character ('?').
std::string utf16ToAnsi(Utf16View text);

}  // namespace quillora::os
