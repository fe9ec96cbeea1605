/*
 * Runs readAdviceRecord over byte arrays built by hand: a table of cut, unended and complete
 * records, where the accepted ones share one set of field values, then one record whose fields
 * test the sign and the high bits.
 */
#include "main/advice/AdviceRecord.h"

#include <gtest/gtest.h>

#include <vector>

namespace main {
namespace {

std::vector<uint8_t> fields(std::vector<uint8_t> tail) {
  // The fields are little-endian: 0x58, 0x1B makes 0x1B58, which is 7000, and 0xF4, 1 makes
  // 0x01F4, which is 500.
  std::vector<uint8_t> bytes = {1, 0, 0, 0, 0x58, 0x1B, 0, 0, 0xF4, 1, 0, 0, 2, 0, 0, 0};  // 1, 7000, 500, key 2
  bytes.insert(bytes.end(), tail.begin(), tail.end());
  return bytes;
}

TEST(AdviceRecordTest, ReadsTheFieldsAndTheTextWithinTheDeclaredBytes) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool ok;
    std::u16string text;
  };
  const Case kCases[] = {
      {"empty", {}, false, u""},
      {"fields cut short", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false, u""},
      {"fields without a text", fields({}), false, u""},
      {"text without its zero", fields({'H', 0, 'i', 0}), false, u""},
      {"odd byte after the text", fields({'H', 0, 0}), false, u""},
      {"empty text", fields({0, 0}), true, u""},
      {"text", fields({'H', 0, 'i', 0, 0, 0}), true, u"Hi"},
      {"host's exact length", fields({0x41, 0x04, 0, 0}), true, u"\u0441"},
      {"bytes after the zero are not read", fields({'A', 0, 0, 0, 'B', 0}), true, u"A"},
  };
  for (const Case& c : kCases) {
    AdviceRecord record;
    const char* reason = nullptr;
    const bool ok = readAdviceRecord(c.bytes.data(), c.bytes.size(), record, reason);
    EXPECT_EQ(ok, c.ok) << c.what;
    // A refused record has no values to compare, only a reason that must be set.
    if (!ok) {
      EXPECT_NE(reason, nullptr) << c.what;
      continue;
    }
    EXPECT_EQ(record.text, c.text) << c.what;
    EXPECT_EQ(record.first, 1) << c.what;
    EXPECT_EQ(record.second, 7000) << c.what;
    EXPECT_EQ(record.third, 500) << c.what;
    EXPECT_EQ(record.key, 2u) << c.what;
  }
}

TEST(AdviceRecordTest, NegativeDurationAndLargeCommandsKeepTheirBits) {
  // The first field, FF FF 00 00, must stay 65535 and not turn into -1, while four FF bytes are
  // -1; 0x56, 0x80 gives 0x8056, command 32854.
  const std::vector<uint8_t> bytes = {0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0x56, 0x80, 0, 0, 0, 0};
  AdviceRecord record;
  const char* reason = nullptr;
  ASSERT_TRUE(readAdviceRecord(bytes.data(), bytes.size(), record, reason));
  EXPECT_EQ(record.first, 0xFFFF);
  EXPECT_EQ(record.second, -1);
  EXPECT_EQ(record.key, 32854u);
}

}  // namespace
}  // namespace main
