/*
 * Checks the conversions in both directions, with a round trip through each encoding for valid
 * text and exact expected units for malformed text. The malformed cases also pin down how many
 * replacement characters appear and that the character after a broken sequence is kept.
 */
#include "os/Utf16.h"

#include <gtest/gtest.h>

namespace quillora::os {
namespace {

// Builds the expected text from numbers, because the type of a UTF-16 unit, and so of its
// literals, differs between platforms.
Utf16String units(std::initializer_list<char16_t> list) {
  Utf16String out;
  for (char16_t c : list) out += static_cast<Utf16Char>(c);
  return out;
}

TEST(Utf16, SurrogatePairRoundTripsThroughUtf8AndWide) {
  // "a", U+1F600 (a surrogate pair in UTF-16), "é"
  const std::string utf8 = "a\xF0\x9F\x98\x80\xC3\xA9";
  const Utf16String text = utf8ToUtf16(utf8);
  EXPECT_EQ(text, units({u'a', 0xD83D, 0xDE00, 0x00E9}));
  EXPECT_EQ(utf16ToUtf8(text), utf8);
  EXPECT_EQ(wideToUtf16(utf16ToWide(text)), text);
}

struct BadUtf8Case {
  const char* what;
  std::string bytes;
  Utf16String expected;
};

TEST(Utf16, InvalidUtf8BecomesReplacementCharacters) {
  const Utf16String fffd = units({0xFFFD});
  // Literals are split after a hex escape where the next letter is itself a hex digit: "\x80a"
  // would be read as one escape.
  const BadUtf8Case cases[] = {
      {"lone continuation byte", "\x80" "a", units({0xFFFD, u'a'})},
      {"truncated sequence at end", "a\xE2\x82", units({u'a', 0xFFFD})},
      {"overlong slash", "\xC0\xAF", fffd},
      {"encoded surrogate", "\xED\xA0\x80", fffd},
      {"above U+10FFFF", "\xF4\x90\x80\x80", fffd},
      {"invalid lead byte", "\xFF" "b", units({0xFFFD, u'b'})},
      {"broken sequence keeps the next character", "\xE2" "x", units({0xFFFD, u'x'})},
  };
  for (const BadUtf8Case& c : cases) {
    EXPECT_EQ(utf8ToUtf16(c.bytes), c.expected) << c.what;
  }
}

TEST(Utf16, UnpairedSurrogatesEncodeAsReplacement) {
  EXPECT_EQ(utf16ToUtf8(units({0xD800, u'a'})), "\xEF\xBF\xBD" "a");
  EXPECT_EQ(utf16ToUtf8(units({0xDC00})), "\xEF\xBF\xBD");
  Utf16String out;
  appendCodePoint(out, 0xD800);
  // One past the last code point, U+10FFFF.
  appendCodePoint(out, 0x110000);
  EXPECT_EQ(out, units({0xFFFD, 0xFFFD}));
}

}  // namespace
}  // namespace quillora::os
