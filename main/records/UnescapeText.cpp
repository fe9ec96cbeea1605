/*
 * Undoes the escapes in a single pass from begin to end, a range that first loses the quotes
 * around the text. Plain characters are copied; a backslash takes at least one more character with
 * it.
 */
#include "main/records/UnescapeText.h"

namespace main {

namespace {

int hexDigit(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

}  // namespace

CString unescapeText(const CString& text) {
  const CString::XCHAR* s = text.GetString();
  int begin = 0;
  int end = text.GetLength();
  // The length test keeps a lone quote from counting as both the opening and the closing one.
  if (end > 1 && s[0] == L'"' && s[end - 1] == L'"') {
    begin = 1;
    end -= 1;
  }
  CString out;
  int i = begin;
  while (i < end) {
    const wchar_t c = s[i];
    if (c != L'\\') {
      out += c;
      ++i;
      continue;
    }
    if (i + 1 >= end) break;
    const wchar_t escaped = s[i + 1];
    i += 2;
    if (escaped == L'n') {
      out += L'\n';
    } else if (escaped == L't') {
      out += L'\t';
    } else if (escaped == L'u') {
      // Counted to end, not to the string's length, so a closing quote taken off above is never
      // read as a digit.
      const int left = end - i;
      if (left < 3) break;
      const int digits = left == 3 ? 3 : 4;
      unsigned value = 0;
      for (int d = 0; d < digits && hexDigit(s[i + d]) >= 0; ++d) value = value * 16 + hexDigit(s[i + d]);
      // A zero unit would end the text for every caller that reads it as a C string.
      if (value != 0) out += static_cast<wchar_t>(value);
      // Skips the characters taken even if the hex reading stopped early, so they do not appear in
      // the output.
      i += digits;
    } else {
      out += escaped;
    }
  }
  return out;
}

}  // namespace main
