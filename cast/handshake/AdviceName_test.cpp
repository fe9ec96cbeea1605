/*
 * Checks the name filter against a table of small inputs and one long mixed input, then checks the
 * gate with tick values chosen to cross the 32-bit wrap.
 */
#include "cast/handshake/AdviceName.h"

#include <gtest/gtest.h>

#include <string>

#include "cast/handshake/HandshakeText.h"

namespace quillora::cast {
namespace {

// Counts every byte that is not a continuation byte (10xxxxxx), which equals the character count
// only for valid UTF-8.
size_t characters(const std::string& utf8) {
  size_t n = 0;
  for (char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

TEST(AdviceNameTest, NamesBecomePlainShortText) {
  struct Case {
    const char* what;
    std::string name;
    std::string shown;
  };
  // Markup and control bytes vanish, leaving "click[31m" (9 characters), and the repeated "Ab"
  // fills the other 23 up to the limit.
  std::string hostile = "<a href=\"http://x.example/\">click</a>\r\n\t\x1B[31m";
  while (hostile.size() < 200) hostile += "Ab\x07";
  // The bidi literal is split before "def" because a hex escape would otherwise take those letters
  // as digits. In the last case each \xC3 announces two bytes but no continuation byte follows, so
  // all thirty are dropped.
  const Case cases[] = {
      {"plain", "Room 12", "Room 12"},
      {"non-ASCII kept", "J\xC3\xBCrgen", "J\xC3\xBCrgen"},
      {"a link loses its markup", "<a href=\"x\">Hi</a>", "Hi"},
      {"stray markup and entities", "a>b&lt;c<", "ablt;c"},
      {"a bidi override goes", "abc\xE2\x80\xAE" "def", "abcdef"},
      {"bytes that are not UTF-8 go", "a\xFF" "b", "ab"},
      {"cut at 32 characters", std::string(40, 'x'), std::string(32, 'x')},
      {"cut counts characters, not bytes", std::string(20, 'y') + std::string(30, '\xC3') , std::string(20, 'y')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(adviceName(c.name), c.shown);
  }

  const std::string shown = adviceName(hostile);
  SCOPED_TRACE(shown);
  EXPECT_EQ(characters(shown), kAdviceNameCharacters);
  EXPECT_TRUE(isUtf8(shown));
  for (char c : shown) EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 && c != '<' && c != '>') << int(c);
  EXPECT_EQ(shown.find("href"), std::string::npos);

  EXPECT_EQ(characters(adviceName(std::string(64, 'a') + "\xE6\x9D\xBF")), 32u);
  // The three-byte character is the 32nd, so it is kept whole and "zz" falls away.
  EXPECT_EQ(adviceName(std::string(31, 'a') + "\xE6\x9D\xBF" + "zz"), std::string(31, 'a') + "\xE6\x9D\xBF");
}

TEST(AdviceNameTest, TheGateLetsOneAdviceThroughPerTenSeconds) {
  AdviceGate gate;
  EXPECT_TRUE(gate.pass(0xFFFFF000u));
  EXPECT_FALSE(gate.pass(0xFFFFF000u + 9999));
  EXPECT_TRUE(gate.pass(0xFFFFF000u + 10000));  // across the tick's wrap
  EXPECT_FALSE(gate.pass(0xFFFFF000u + 10001));
}

}  // namespace
}  // namespace quillora::cast
