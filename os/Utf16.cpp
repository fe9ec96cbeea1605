/*
 * Converts text between UTF-8, UTF-16 and wchar_t by way of single code points. A decoder takes
 * one code point from the input and moves the position on by at least one unit, so the conversion
 * loops end on malformed input too; an appender writes the code point in the target encoding.
 * Malformed input turns into U+FFFD, except that the Windows wchar_t conversions copy units
 * unchanged.
 */
#include "os/Utf16.h"

namespace quillora::os {

namespace {

bool isSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Decodes the code point starting at text[pos]; advances pos past the bytes used.
// A bad lead byte or a bad continuation consumes exactly the bytes that were examined
// so that the next valid sequence is not swallowed.
char32_t decodeUtf8(std::string_view text, size_t& pos) {
  // The caller guarantees pos < text.size().
  const unsigned char lead = static_cast<unsigned char>(text[pos++]);
  if (lead < 0x80) return lead;
  int extra;
  char32_t value;
  char32_t minimum;
  if ((lead & 0xE0) == 0xC0) {
    // minimum is the smallest value that needs this many bytes; anything below it was encoded
    // overlong.
    extra = 1; value = lead & 0x1F; minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2; value = lead & 0x0F; minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3; value = lead & 0x07; minimum = 0x10000;
  } else {
    return kReplacementChar;
  }
  for (int i = 0; i < extra; ++i) {
    if (pos >= text.size()) return kReplacementChar;
    const unsigned char c = static_cast<unsigned char>(text[pos]);
    // The offending byte is not consumed, so it starts the next code point: E2 followed by 'x'
    // gives U+FFFD and then 'x'.
    if ((c & 0xC0) != 0x80) return kReplacementChar;
    // Each continuation byte adds six bits: C3 A9 gives (3 << 6) | 0x29 = 0xE9.
    value = (value << 6) | (c & 0x3F);
    ++pos;
  }
  // Judged only after the whole sequence is consumed, so C0 AF (value 0x2F, below 0x80) yields one
  // U+FFFD, not two.
  if (value < minimum || value > 0x10FFFF || isSurrogate(value)) return kReplacementChar;
  return value;
}

// Does no checking of its own: c must be a scalar value, as decodeUtf16 returns.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Reads one code point from UTF-16; an unpaired surrogate gives U+FFFD.
char32_t decodeUtf16(Utf16View text, size_t& pos) {
  const char32_t c = static_cast<char16_t>(text[pos++]);
  if (c >= 0xD800 && c <= 0xDBFF) {
    if (pos < text.size()) {
      const char32_t low = static_cast<char16_t>(text[pos]);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        ++pos;
        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        return 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
      }
    }
    return kReplacementChar;
  }
  if (c >= 0xDC00 && c <= 0xDFFF) return kReplacementChar;
  return c;
}

}  // namespace

void appendCodePoint(Utf16String& out, char32_t c) {
  if (c > 0x10FFFF || isSurrogate(c)) c = kReplacementChar;
  if (c < 0x10000) {
    out += static_cast<Utf16Char>(c);
  } else {
    // Leaves 20 bits, ten for each half: 0x1F600 becomes 0xF600, which splits into D83D and DE00.
    c -= 0x10000;
    out += static_cast<Utf16Char>(0xD800 + (c >> 10));
    out += static_cast<Utf16Char>(0xDC00 + (c & 0x3FF));
  }
}

Utf16String utf8ToUtf16(std::string_view text) {
  Utf16String out;
  // Enough for any input: no sequence yields more UTF-16 units than it has bytes.
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) appendCodePoint(out, decodeUtf8(text, pos));
  return out;
}

std::string utf16ToUtf8(Utf16View text) {
  std::string out;
  // Only a lower bound, since one unit can take up to three bytes; the string grows as needed.
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) appendUtf8(out, decodeUtf16(text, pos));
  return out;
}

Utf16String wideToUtf16(std::wstring_view text) {
#ifdef _WIN32
  return Utf16String(text);
#else
  Utf16String out;
  out.reserve(text.size());
  for (wchar_t c : text) appendCodePoint(out, static_cast<char32_t>(c));
  return out;
#endif
}

std::wstring utf16ToWide(Utf16View text) {
#ifdef _WIN32
  // Unpaired surrogates survive here, while the other branch turns them into U+FFFD.
  return std::wstring(text);
#else
  std::wstring out;
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) out += static_cast<wchar_t>(decodeUtf16(text, pos));
  return out;
#endif
}

}  // namespace quillora::os
