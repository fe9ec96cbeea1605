// 8-bit text of the system's ANSI code page to UTF-16: the trace ring and other Win32 "A"
// text. Natively the 8-bit text is taken as UTF-8 (invalid bytes become U+FFFD).
#pragma once

#include <string_view>

#include "os/Utf16.h"

namespace quillora::os {

Utf16String ansiToUtf16(std::string_view text);

}  // namespace quillora::os
