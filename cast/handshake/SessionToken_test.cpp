/*
 * Checks the token functions against a key source with known bytes, then the replies accepted or
 * refused, then the comparison. The reply cases share one table, in which nullopt stands for a
 * refusal.
 */
#include "cast/handshake/SessionToken.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace quillora::cast {
namespace {

class FixedBytes : public KeySource {
 public:
  bool fill(uint8_t* out, size_t count) override {
    if (fails) return false;
    // The 16 bytes run from 0xF0 to 0xFF, so a swapped digit pair or a wrong byte order would show
    // in the token.
    for (size_t i = 0; i < count; ++i) out[i] = static_cast<uint8_t>(0xF0 + i);
    return true;
  }
  bool fails = false;
};

TEST(SessionToken, IsThirtyTwoLowerHexDigitsOfTheSourceOrNothingWhenItFails) {
  FixedBytes source;
  EXPECT_EQ(makeSessionToken(source), "f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff");
  EXPECT_EQ(sessionReply("ab"), "SESSION=ab");
  source.fails = true;
  EXPECT_EQ(makeSessionToken(source), "");
}

TEST(SessionToken, ReadsOnlyTheOneFormOfReply) {
  const std::string token = "00112233445566778899aabbccddeeff";
  struct Case {
    const char* what;
    // A std::string because one case holds a NUL: its length of 40 is 8 for the prefix and 32
    // after it, so the length is right and the NUL alone causes the refusal.
    std::string text;
    std::optional<std::string> read;
  };
  const Case cases[] = {
      {"plain", "SESSION=" + token, token},
      {"upper case is read as lower", "SESSION=00112233445566778899AABBCCDDEEFF", token},
      {"after another line, CR LF", "NAME=x\r\nSESSION=" + token + "\r\n", token},
      {"the first SESSION line counts", "SESSION=" + token + "\nSESSION=ffffffffffffffffffffffffffffffff", token},
      {"31 digits", "SESSION=" + token.substr(1), std::nullopt},
      {"33 digits", "SESSION=" + token + "0", std::nullopt},
      {"not hex", "SESSION=0011223344556677889gaabbccddeeff", std::nullopt},
      {"blank before the value", "SESSION= " + token.substr(1), std::nullopt},
      {"lower-case key", "session=" + token, std::nullopt},
      {"NUL inside", std::string("SESSION=0011223344556677\0" "899aabbccddeeff", 40), std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(readSessionReply(c.text.data(), static_cast<int32_t>(c.text.size())), c.read) << c.what;
  }
  EXPECT_EQ(readSessionReply(nullptr, 5), std::nullopt);
}

TEST(SessionToken, ComparesWholeTokensOnly) {
  const std::string a = "00112233445566778899aabbccddeeff";
  std::string b = a;
  EXPECT_TRUE(sameSessionToken(a, b));
  // Just the last character differs, so a comparison that stopped short would miss it.
  b.back() = '0';
  EXPECT_FALSE(sameSessionToken(a, b));
  EXPECT_FALSE(sameSessionToken("", ""));  // no token matches nothing
  // Equal texts of 31 characters still do not match: both must have the full length.
  EXPECT_FALSE(sameSessionToken(a.substr(0, 31), a.substr(0, 31)));
  EXPECT_TRUE(isSessionToken(a));
  EXPECT_FALSE(isSessionToken("00112233445566778899AABBCCDDEEFF"));
}

}  // namespace
}  // namespace quillora::cast
