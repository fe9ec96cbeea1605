// The client's texts: the hello, the server replies as the client reads them (with the
// countdown kept to its bounds) and the key packet.
#include "cast/handshake/ClientHandshake.h"

#include <gtest/gtest.h>

#include <string>

namespace quillora::cast {
namespace {

// Copies unit by unit, because os::Utf16Char need not be the same type as char16_t. It stops at
// the first zero unit, so a text with a NUL inside cannot be built with it.
os::Utf16String u16(const char16_t* text) {
  os::Utf16String s;
  for (; *text; ++text) s += static_cast<os::Utf16Char>(*text);
  return s;
}

TEST(ClientHello, CarriesTheNameAsUtf8CutTo64Units) {
  EXPECT_EQ(clientHello(u16(u"Pupil")), "NAME=Pupil");
  // Twenty CJK characters: three bytes each, sent whole.
  const os::Utf16String cjk(20, static_cast<os::Utf16Char>(0x6F22));
  EXPECT_EQ(clientHello(cjk).size(), 5u + 60u);
  const os::Utf16String longName(100, static_cast<os::Utf16Char>(u'n'));
  EXPECT_EQ(clientHello(longName), "NAME=" + std::string(64, 'n'));
  // A pair across the cut goes whole: the name ends before it.
  os::Utf16String pair(63, static_cast<os::Utf16Char>(u'a'));
  // The pair's first half becomes unit 64, the last one that would fit. The cut therefore steps
  // back by one and 63 units remain.
  pair += static_cast<os::Utf16Char>(0xD83D);
  pair += static_cast<os::Utf16Char>(0xDE00);
  EXPECT_EQ(clientHello(pair), "NAME=" + std::string(63, 'a'));
}

TEST(ServerReplyReading, KeyDemandNameAndCountdown) {
  struct Case {
    std::string text;
    bool key;
    int32_t seconds;
    const char* name;  // null: none
  };
  // Without a TIMEOUT the countdown is the default 10; "0x14" is 1 * 16 + 4 = 20. A key is
  // demanded only by "TRUE" in any case or by "1", so "yes" counts as no demand.
  const Case cases[] = {
      {"NAME=Room A\nCONNECTION_KEY=true\nTIMEOUT=0x14", true, 20, "Room A"},
      {"CONNECTION_KEY=TRUE\nTIMEOUT=14", true, 14, nullptr},
      {"CONNECTION_KEY=1", true, 10, nullptr},
      {"CONNECTION_KEY=yes", false, 10, nullptr},
      {"CONNECTION_KEY=0", false, 10, nullptr},
      {"NAME=Board\nCONNECTION_KEY=FALSE", false, 10, "Board"},
      {"", false, 10, nullptr},
      {"CONNECTION_KEY=TRUE\nCONNECTION_KEY=FALSE", true, 10, nullptr},  // the first entry counts
      {"NAME=J\xC3\xBCrgen", false, 10, "J\xC3\xBCrgen"},
  };
  for (const Case& c : cases) {
    ServerReply r;
    ASSERT_TRUE(readServerReply(c.text.data(), static_cast<int32_t>(c.text.size()), r)) << c.text;
    EXPECT_EQ(r.keyNeeded, c.key) << c.text;
    EXPECT_EQ(r.countdownSeconds, c.seconds) << c.text;
    EXPECT_EQ(r.name.has_value(), c.name != nullptr) << c.text;
    if (c.name && r.name) {
      EXPECT_EQ(*r.name, c.name);
    }
  }
}

TEST(ServerReplyReading, UnreadableRepliesAreIgnored) {
  // Each text fails at another check: C0 AF is an overlong form and no valid UTF-8, the second has
  // a NUL inside (the explicit length 8 keeps the "b" behind it), and the third is too long for
  // the parser, so its digits never reach the clamping.
  for (const std::string& text :
       {std::string("NAME=\xC0\xAF"), std::string("NAME=a\0b", 8), std::string("TIMEOUT=") + std::string(9000, '9')}) {
    ServerReply r;
    EXPECT_FALSE(readServerReply(text.data(), static_cast<int32_t>(text.size()), r)) << text.substr(0, 20);
  }
}

TEST(ServerReplyReading, TheCountdownIsReadWithItsBaseAndKeptTo1To120) {
  // "017" is octal, 1 * 8 + 7 = 15. "0x", "08" and "0" all read as 0 and rise to 1, as does "-5".
  // "abc" and "-" hold no digit and give the default 10, while "12abc" keeps the 12 before the
  // letters.
  const std::pair<const char*, int32_t> cases[] = {
      {"14", 14},           {"0x14", 20}, {"0X1e", 30}, {"017", 15}, {"-5", 1},   {"0x", 1},     {"08", 1}, {"0", 1},
      {"99999999999", 120}, {"121", 120}, {"120", 120}, {"", 10},    {"abc", 10}, {"12abc", 12}, {"-", 10},
  };
  for (const auto& [text, seconds] : cases) EXPECT_EQ(countdownSeconds(std::string(text)), seconds) << text;
  EXPECT_EQ(countdownSeconds(std::nullopt), 10);
}

TEST(KeyPacket, BlanksAndDashesGoLettersAreUpperCase) {
  EXPECT_EQ(keyPacket(u16(u" ab12-cd34 ")), "CONNECTION_KEY=AB12CD34");
  EXPECT_EQ(keyPacket(u16(u"AB CD\tEF-GH")), "CONNECTION_KEY=ABCDEFGH");
  EXPECT_EQ(keyPacket(u16(u"")), "");
  // Nothing is left after normalizing, so the whole packet is empty, not a bare "CONNECTION_KEY=".
  EXPECT_EQ(keyPacket(u16(u" - ")), "");
}

}  // namespace
}  // namespace quillora::cast
