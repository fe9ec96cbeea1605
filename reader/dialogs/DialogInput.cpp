/*
 * Turns typed text into numbers by two rules: the page number must match its own printed form
 * exactly, while a colour component takes what digits it finds.
 */
#include "reader/dialogs/DialogInput.h"

#include <cwchar>
#include <cwctype>
#include <string>

namespace reader {

BOOL readFirstPageNumber(const wchar_t* text, int* number) {
  if (!text) return FALSE;
  const wchar_t* begin = text;
  while (*begin && std::iswspace(*begin)) ++begin;
  const wchar_t* end = begin + std::wcslen(begin);
  while (end > begin && std::iswspace(end[-1])) --end;
  // Base 0 reads 0x10 as 16 and 007 as 7, and neither prints back as typed, so both are refused.
  const std::wstring trimmed(begin, end);
  // wcstol saturates on overflow; the printed form then differs from the text.
  const long n = std::wcstol(trimmed.c_str(), nullptr, 0);
  if (n < INT32_MIN || n > INT32_MAX) return FALSE;
  wchar_t printed[16];
  std::swprintf(printed, 16, L"%d", static_cast<int>(n));
  if (trimmed != printed) return FALSE;
  *number = n < kFirstPageMin ? kFirstPageMin : n > kFirstPageMax ? kFirstPageMax : static_cast<int>(n);
  return TRUE;
}

BYTE readColourComponent(const wchar_t* text) {
  if (!text) return 0;
  // 300 is 256 + 44 and gives 44.
  return static_cast<BYTE>(std::wcstol(text, nullptr, 10) & 0xFF);
}

}  // namespace reader
