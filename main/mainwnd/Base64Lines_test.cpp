// Base64 in CR-ended lines of 80 characters, and the clipboard block that holds it.
#include "main/mainwnd/Base64Lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace main {
namespace {

std::string encode(const std::string& bytes) {
  std::vector<char> out(base64EncodedSize(bytes.size()), '#');
  base64Encode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out.data());
  EXPECT_EQ(out.back(), '\0') << "the size is exact";
  return out.data();
}

TEST(Base64LinesTest, StandardAlphabetAndPadding) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},           {"f", "Zg==\r"},       {"fo", "Zm8=\r"},         {"foo", "Zm9v\r"},
      {"foob", "Zm9vYg==\r"}, {"fooba", "Zm9vYmE=\r"}, {"foobar", "Zm9vYmFy\r"}, {"\xFB\xFF", "+/8=\r"},
  };
  for (const auto& c : cases) EXPECT_EQ(encode(c.first), c.second) << c.first;
}

TEST(Base64LinesTest, LinesOf80EndInOneCr) {
  const std::string sixtyOne(61, 'x');  // 84 characters
  const std::string text = encode(sixtyOne);
  ASSERT_EQ(text.size(), 86u);
  EXPECT_EQ(text[80], '\r');
  EXPECT_EQ(text.substr(81), "eA==\r");
  const std::string sixty(60, 'x');  // exactly one full line: no empty line after it
  EXPECT_EQ(encode(sixty).size(), 81u);
  // The clipboard block: the prefix line, the text, and room to spare for the zero.
  for (const size_t n : {size_t{0}, size_t{1}, size_t{60}, size_t{61}, size_t{1000}}) {
    EXPECT_EQ(base64BlockSize(n), 4 * ((n + 2) / 3) + (4 * ((n + 2) / 3) + 79) / 80 + 24) << n;
    EXPECT_GE(base64BlockSize(n), std::string("data:image/png;base64,\r").size() + base64EncodedSize(n)) << n;
  }
}

}  // namespace
}  // namespace main
