/*
 * Translates between one-byte key codes and their names by linear search, the first table before
 * the second and a computed fallback last. Both directions search in the same order, so a name
 * made here from a code leads back to that code. The accessors lend out the static tables
 * themselves, so callers must not free them.
 */
#include "main/setting/KeyNames.h"

#include <cwchar>
#include <iterator>

namespace main::setting {

namespace {

// Moving a row moves an item on the page. Codes and names must stay unique across both tables,
// since a search stops at its first hit.
constexpr KeyName kListed[] = {
    {0, L"None"},        {8, L"Backspace"},    {9, L"Tab"},           {13, L"Enter"},        {32, L"Space"},
    {33, L"Page Up"},    {34, L"Page Down"},   {35, L"End"},          {36, L"Home"},         {37, L"Left"},
    {38, L"Up"},         {39, L"Right"},       {40, L"Down"},         {12, L"Clear"},        {45, L"Insert"},
    {46, L"Delete"},     {27, L"ESC"},         {25, L"Hanja"},        {229, L"Process key"}, {93, L"Apps"},
    {112, L"F1"},        {113, L"F2"},         {114, L"F3"},          {115, L"F4"},          {116, L"F5"},
    {117, L"F6"},        {118, L"F7"},         {119, L"F8"},          {120, L"F9"},          {121, L"F10"},
    {122, L"F11"},       {123, L"F12"},        {124, L"F13"},         {125, L"F14"},         {126, L"F15"},
    {127, L"F16"},       {128, L"F17"},        {129, L"F18"},         {130, L"F19"},         {131, L"F20"},
    {132, L"F21"},       {133, L"F22"},        {134, L"F23"},         {135, L"F24"},         {144, L"NumLock"},
    {96, L"Numpad 0"},   {97, L"Numpad 1"},    {98, L"Numpad 2"},     {99, L"Numpad 3"},     {100, L"Numpad 4"},
    {101, L"Numpad 5"},  {102, L"Numpad 6"},   {103, L"Numpad 7"},    {104, L"Numpad 8"},    {105, L"Numpad 9"},
    {111, L"Numpad /"},  {106, L"Numpad *"},   {109, L"Numpad -"},    {107, L"Numpad +"},    {110, L"Numpad ."},
    {145, L"Scroll"},
};

constexpr KeyName kPunctuation[] = {
    {192, L"`"}, {186, L";"}, {187, L"="}, {188, L","}, {189, L"-"},  {190, L"."},
    {191, L"/"}, {219, L"["}, {220, L"\\"}, {221, L"]"}, {222, L"'"},
};

}  // namespace

const KeyName* listedKeyNames(int32_t* count) {
  // A null count is allowed and just leaves the size unreported.
  if (count) *count = static_cast<int32_t>(std::size(kListed));
  return kListed;
}

const KeyName* punctuationKeyNames(int32_t* count) {
  if (count) *count = static_cast<int32_t>(std::size(kPunctuation));
  return kPunctuation;
}

std::wstring keyNameFromCode(uint8_t vk) {
  for (const KeyName& key : kListed) {
    if (key.code == vk) return key.name;
  }
  for (const KeyName& key : kPunctuation) {
    if (key.code == vk) return key.name;
  }
  // For digits and capital letters the code equals the character, so 0x41 gives "A".
  if ((vk >= 0x30 && vk <= 0x39) || (vk >= 0x41 && vk <= 0x5A)) return std::wstring(1, static_cast<wchar_t>(vk));
  wchar_t hex[8] = L"";
  // The zero padding makes 7 come out as "0x07"; with its terminator that takes five of the eight
  // units.
  std::swprintf(hex, std::size(hex), L"0x%02x", static_cast<unsigned>(vk));
  return hex;
}

uint8_t keyCodeFromName(const std::wstring& text) {
  for (const KeyName& key : kListed) {
    if (text == key.name) return key.code;
  }
  for (const KeyName& key : kPunctuation) {
    if (text == key.name) return key.code;
  }
  // This test has to precede the last fallback, which would read "0x07" as the character "0" and
  // return 48.
  if (text.compare(0, 2, L"0x") == 0) {
    // A number too large for its type still keeps its low byte.
    return static_cast<uint8_t>(std::wcstoull(text.c_str(), nullptr, 0));
  }
  return text.empty() ? 0 : static_cast<uint8_t>(text[0]);
}

}  // namespace main::setting
