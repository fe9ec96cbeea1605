// The rules by which the reader dialogs read what was typed.
#pragma once

#include <windows.h>

namespace reader {

// The first page number's range.
constexpr int kFirstPageMin = -30;
constexpr int kFirstPageMax = 4000;

// The first page number typed: white space at both ends ignored, then only a plain
// decimal integer of 32 bits is a number ("-30", "12"; not "+5", "007", "0x10", "").
// TRUE with *number limited to the range; FALSE when it is not a number.
BOOL readFirstPageNumber(const wchar_t* text, int* number);

// A colour component typed: the decimal digits it begins with (0 when none), low 8 bits.
BYTE readColourComponent(const wchar_t* text);

}  // namespace reader
