/*
 * Checks the handshake texts without a server or sockets. Replies are compared byte for byte,
 * since clients read exactly these lines, and a table of client texts goes through readClientText
 * to fix which are readable and which values come out.
 */
#include "cast/handshake/HandshakeText.h"

#include <gtest/gtest.h>

#include <string>

namespace quillora::cast {
namespace {

TEST(HandshakeTextTest, ServerTextsAreByteExact) {
  EXPECT_EQ(serverReply("Board", true), "NAME=Board\nCONNECTION_KEY=TRUE\nTIMEOUT=14");
  EXPECT_EQ(serverReply("Board", false), "NAME=Board\nCONNECTION_KEY=FALSE");
  EXPECT_EQ(keyReAsk(), "CONNECTION_KEY=TRUE\nTIMEOUT=14");
}

TEST(HandshakeTextTest, ANonAsciiNameTravelsAsUtf8Unchanged) {
  // Holds sequences of two, three and four bytes, so each multi-byte branch of the UTF-8 check is
  // taken.
  const std::string name = "J\xC3\xBCrgen \xE6\x9D\xBF \xF0\x9F\x98\x80";  // Jürgen, a CJK and an emoji
  ClientText text;
  const std::string hello = "NAME=" + name;
  ASSERT_TRUE(readClientText(hello.data(), static_cast<int32_t>(hello.size()), text));
  ASSERT_TRUE(text.name);
  EXPECT_EQ(*text.name, name);
  EXPECT_EQ(serverReply(name, false), "NAME=" + name + "\nCONNECTION_KEY=FALSE");
}

TEST(HandshakeTextTest, ReadsTheFirstValueOfEachKeyAndRefusesWhatIsNotText) {
  struct Case {
    const char* what;
    std::string bytes;
    bool readable;
    const char* name;  // null: no NAME
    const char* key;   // null: no CONNECTION_KEY
  };
  // The 18 in the NUL case counts 15 bytes up to the equals sign, then A, NUL and B. Without it
  // the string would end at the NUL and be readable.
  const Case cases[] = {
      {"empty (a data packet without a key)", "", true, nullptr, nullptr},
      {"a key", "CONNECTION_KEY=ABCD2345", true, nullptr, "ABCD2345"},
      {"first of two", "CONNECTION_KEY=FIRST\nCONNECTION_KEY=SECOND", true, nullptr, "FIRST"},
      {"name and key", "NAME=pc\nCONNECTION_KEY=K", true, "pc", "K"},
      {"keys are exact in case", "connection_key=K", true, nullptr, nullptr},
      {"a NUL inside", std::string("CONNECTION_KEY=A\0B", 18), false, nullptr, nullptr},
      {"a stray byte", "CONNECTION_KEY=\xFF", false, nullptr, nullptr},
      {"an overlong slash", "NAME=\xC0\xAF", false, nullptr, nullptr},
      {"a surrogate", "NAME=\xED\xA0\x80", false, nullptr, nullptr},
      {"cut in a sequence", "NAME=\xE6\x9D", false, nullptr, nullptr},
      {"a line over the reader's limit", "NAME=" + std::string(9000, 'x'), false, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClientText text;
    EXPECT_EQ(readClientText(c.bytes.data(), static_cast<int32_t>(c.bytes.size()), text), c.readable);
    // Checked for refused texts too: those must leave both fields without a value.
    EXPECT_EQ(text.name.has_value(), c.name != nullptr);
    if (c.name && text.name) {
      EXPECT_EQ(*text.name, c.name);
    }
    EXPECT_EQ(text.connectionKey.has_value(), c.key != nullptr);
    if (c.key && text.connectionKey) {
      EXPECT_EQ(*text.connectionKey, c.key);
    }
  }
}

}  // namespace
}  // namespace quillora::cast
