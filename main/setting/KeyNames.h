// Names of the keys the Hotkeys page shows and reads back. The first table also fills the
// page's key-name boxes, in its order; the second holds punctuation keys that can be
// captured but are not offered in the boxes. Names no table has come back as the digit
// or capital letter of the code, else as "0x" and two hex digits, so that every captured
// code can be shown and read back to the same code.
#pragma once

#include <cstdint>
#include <string>

namespace main::setting {

struct KeyName {
  uint8_t code;
  const wchar_t* name;
};

// The first table (the key-name boxes' items, in order) and the second.
const KeyName* listedKeyNames(int32_t* count);
const KeyName* punctuationKeyNames(int32_t* count);

std::wstring keyNameFromCode(uint8_t vk);
// Exact, case-sensitive match against both tables; else a "0x" number (base chosen by
// its prefix); else the first character's code. Cut to 8 bits; an empty text gives 0.
uint8_t keyCodeFromName(const std::wstring& text);

}  // namespace main::setting
