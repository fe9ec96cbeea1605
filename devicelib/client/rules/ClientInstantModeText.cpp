/*
 * Reads an "instant_mode=" setting out of a longer text into a letter mask, a time and an extra
 * value. ReadClientInstantMode finds the name and the equals sign, then splits the rest at its
 * first two commas. When it returns false, out has not been touched.
 */
#include "devicelib/client/rules/ClientInstantModeText.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

namespace qm8_hid_library {

namespace {

// Bit n is the n-th character; bit 3 has no letter.
constexpr char kLetters[] = "MCV\0OTGDSX";

std::string Trimmed(const char* begin, const char* end) {
  while (begin < end && std::isspace(static_cast<unsigned char>(*begin))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(end[-1]))) --end;
  return std::string(begin, end);
}

int32_t Decimal(const std::string& text) {
  const long value = std::strtol(text.c_str(), nullptr, 10);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

int32_t Hexadecimal(const std::string& text) {
  // Going through uint32_t keeps the bit pattern, so "FFFFFFFF" gives -1.
  return static_cast<int32_t>(static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 16)));
}

}  // namespace

int32_t InstantModeMaskOfLetters(const char* begin, const char* end) {
  int32_t mask = 0;
  for (const char* p = begin; p < end; ++p) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    // Without this a zero character would match the gap in kLetters and set bit 3.
    if (c == 0) continue;
    // "mx" gives 1 + 512 = 513; characters outside the table add nothing.
    for (int bit = 0; bit < 10; ++bit)
      if (kLetters[bit] == c) mask |= 1 << bit;
  }
  return mask;
}

bool ReadClientInstantMode(const char* text, ClientInstantMode& out) {
  if (!text) return false;
  const char* name = std::strstr(text, "instant_mode");
  if (!name) return false;
  const char* equals = std::strchr(name, '=');
  if (!equals) return false;
  const char* rest = equals + 1;
  const char* end = rest + std::strlen(rest);
  const char* comma = std::strchr(rest, ',');
  if (!comma) {
    const std::string letters = Trimmed(rest, end);
    // These leading marks are refused only in the form without a comma.
    if (!letters.empty() && (letters[0] == '?' || letters[0] == '!' || letters[0] == '*')) return false;
    out = {InstantModeMaskOfLetters(letters.data(), letters.data() + letters.size()), 5000, -1};
    return true;
  }
  const std::string letters = Trimmed(rest, comma);
  out.mask = InstantModeMaskOfLetters(letters.data(), letters.data() + letters.size());
  // "MC,200,1F" gives mask 3, time 200 and extra 31, since only the last field is hexadecimal.
  const char* second = std::strchr(comma + 1, ',');
  if (second) {
    out.timeMs = Decimal(std::string(comma + 1, second));
    out.extra = Hexadecimal(std::string(second + 1, end));
  } else {
    out.timeMs = Decimal(std::string(comma + 1, end));
    out.extra = -1;
  }
  return true;
}

}  // namespace qm8_hid_library
