#include "devicelib/client/DebugTrace.h"

// clang-format off
#include <windows.h>
// clang-format on

#include <cstdarg>
#include <cwchar>

namespace qm8_hid_library {

void DebugTrace(const wchar_t* format, ...) {
  if (!format) return;
  wchar_t text[kDebugTraceMax + 1];
  va_list args;
  va_start(args, format);
  const int n = std::vswprintf(text, kDebugTraceMax + 1, format, args);
  va_end(args);
  if (n < 0) text[kDebugTraceMax] = 0;  // cut: vswprintf fails on a longer text
  OutputDebugStringW(text);
}

}  // namespace qm8_hid_library
