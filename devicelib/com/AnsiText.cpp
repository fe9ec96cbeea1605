/*
 * Converts between the thread's ANSI code page and wide text by calling the Windows converter
 * twice, first for the length and then for the text; AnsiToBstr builds on AnsiToWide.
 */
#include "devicelib/com/AnsiText.h"

namespace qm8_hid_library {

std::wstring AnsiToWide(const char* text) {
  if (!text || !*text) return std::wstring();
  const int length = MultiByteToWideChar(CP_THREAD_ACP, 0, text, -1, nullptr, 0);
  // The length counts the terminating NUL because -1 is passed: "abc" gives 4, and the resize
  // below cuts it to 3. A failed call gives 0 and ends as an empty string.
  if (length <= 1) return std::wstring();
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_THREAD_ACP, 0, text, -1, &wide[0], length);
  wide.resize(static_cast<size_t>(length - 1));
  return wide;
}

BSTR AnsiToBstr(const char* text) { return SysAllocString(AnsiToWide(text).c_str()); }

std::string WideToAnsi(const wchar_t* text) {
  if (!text || !*text) return std::string();
  const int length = WideCharToMultiByte(CP_THREAD_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (length <= 1) return std::string();
  std::string ansi(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_THREAD_ACP, 0, text, -1, &ansi[0], length, nullptr, nullptr);
  ansi.resize(static_cast<size_t>(length - 1));
  return ansi;
}

}  // namespace qm8_hid_library
