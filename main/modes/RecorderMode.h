// The recorder mode of Quillora3: xRecorder with what it needs of the main library.
#pragma once

#include <cstdarg>
#include <cstdint>

namespace main {

// Reads the four edges (int32) and the output path (const wchar_t*) and runs the recorder.
int32_t recorderMode(va_list args);

}  // namespace main
