/*
 * Converts with two Windows calls per text: the first, without a buffer, only measures, and the
 * second fills a string of that size.
 */
#include "os/AnsiText.h"

#include <windows.h>

#include <climits>

namespace quillora::os {

Utf16String ansiToUtf16(std::string_view text) {
  // A length of 0 makes the Windows call fail, and larger texts do not fit its int length.
  if (text.empty() || text.size() > INT_MAX) return Utf16String();
  const int length = static_cast<int>(text.size());
  const int units = MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0);
  // A failed measurement gives an empty string.
  if (units <= 0) return Utf16String();
  Utf16String out(static_cast<size_t>(units), 0);
  MultiByteToWideChar(CP_ACP, 0, text.data(), length, out.data(), units);
  return out;
}

std::string utf16ToAnsi(Utf16View text) {
  if (text.empty() || text.size() > INT_MAX) return std::string();
  const int length = static_cast<int>(text.size());
  const int bytes = WideCharToMultiByte(CP_ACP, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return std::string();
  std::string out(static_cast<size_t>(bytes), 0);
  WideCharToMultiByte(CP_ACP, 0, text.data(), length, out.data(), bytes, nullptr, nullptr);
  return out;
}

}  // namespace quillora::os
