// printf-style formatting into UTF-16 text, with the conventions of Windows' wide
// printf: in a wide format %s and %c take wide text, %hs/%S and %hc/%C narrow text.
// Wide arguments are wchar_t text of the build (UTF-16 on Windows, UTF-32 natively);
// narrow arguments are UTF-8. %n is accepted and ignored (it never writes).
#pragma once

#include <cstdarg>

#include "os/Utf16.h"

namespace classlib {

void appendFormatV(quillora::os::Utf16String& out, const wchar_t* format, va_list args);

}  // namespace classlib
