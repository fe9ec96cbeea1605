#include "os/AnsiText.h"

#include <windows.h>

#include <climits>

namespace quillora::os {

Utf16String ansiToUtf16(std::string_view text) {
  if (text.empty() || text.size() > INT_MAX) return Utf16String();
  const int length = static_cast<int>(text.size());
  const int units = MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0);
  if (units <= 0) return Utf16String();
  Utf16String out(static_cast<size_t>(units), 0);
  MultiByteToWideChar(CP_ACP, 0, text.data(), length, out.data(), units);
  return out;
}

}  // namespace quillora::os
