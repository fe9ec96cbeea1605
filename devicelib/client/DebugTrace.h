#pragma once
// The device library's trace: at most 1024 characters to the debugger's output.

namespace qm8_hid_library {

constexpr int kDebugTraceMax = 1024;

// A null format does nothing.
void DebugTrace(const wchar_t* format, ...);

}  // namespace qm8_hid_library
