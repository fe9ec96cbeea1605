// The reader mode of Quillora3: xReader with what it needs of the main library.
#pragma once

#include <cstdarg>
#include <cstdint>

namespace main {

// Reads the command line (const wchar_t*) and runs the reader.
int32_t readerMode(va_list args);

}  // namespace main
