#include "platform/text/JsonField.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace quillora {
namespace {

// The span found for name, or "<none>"; searched in a heap copy of exactly the text's
// bytes, so that a read past the end shows under the address sanitizer.
constexpr int kWholeText = -1000;

// kWholeText lies outside the lengths the tests pass, so 0 and -5 reach find unchanged instead of
// being replaced by the text's size.
std::string spanOf(const std::string& json, const char* name, int length = kWholeText) {
  const size_t size = json.size();
  std::unique_ptr<char[]> copy(new char[size ? size : 1]);
  json.copy(copy.get(), size);
  JsonField field;
  const bool found = JsonField::find(field, copy.get(), length == kWholeText ? static_cast<int>(size) : length, name);
  EXPECT_EQ(found, field.text != nullptr);
  if (!field.text) return "<none>";
  EXPECT_GE(field.text, copy.get());
  EXPECT_LE(field.text + field.length, copy.get() + size);
  return std::string(field.text, static_cast<size_t>(field.length));
}

// nested(2) is "[[]]". The brackets alone make the depth, so kMaxDepth and kMaxDepth + 1 fall on
// either side of the limit.
std::string nested(int depth) { return std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']'); }

TEST(JsonField, FindsMembers) {
  struct Case {
    const char* what;
    std::string json;
    const char* name;
    std::string span;
  };
  // Where b is wanted, the value of a is skipped first, so a malformed a decides whether b is
  // found. In "[}, 1]" only ']' ends the array and b is reached, whereas "[1, b: 2" never closes
  // and takes b with it. One level too many in a fails the whole search, not just that member.
  const Case kCases[] = {
      {"bare names", "{id: 7, name: 12}", "id", "7"},
      {"second member", "{id: 7, name: 12}", "name", "12"},
      {"quoted names, string values keep their quotes", "{\"id\":\"a,b\",\"n\":1}", "id", "\"a,b\""},
      {"blanks inside the braces", "{ \"a\" : \"x\" }\r\n", "a", "\"x\""},
      {"a name's prefix is not the name", "{name: 1}", "na", "<none>"},
      {"a longer quoted name is not the name", "{\"ab\": 1, \"a\": 2}", "a", "2"},
      {"names inside values are not members", "{a: \"b: 1\", b: 2}", "b", "2"},
      {"commas inside arrays and objects", "{a: [1, 2], b: {c: 3}}", "a", "[1, 2]"},
      {"object value", "{a: [1, 2], b: {c: 3}}", "b", "{c: 3}"},
      {"missing closing brace", "{a: 1", "a", "<none>"},
      {"lone brace", "{", "a", "<none>"},
      {"empty object", "{}", "a", "<none>"},
      {"empty value", "{a: , b: 1}", "a", ""},
      {"last member runs to the end", "{a: 1}", "a", "1"},
      {"a trailing comma stays with the last member", "{a: 1,}", "a", "1,"},
      {"extra commas dropped from the span", "{a: 1 ,, b: 2}", "a", "1"},
      {"member list without braces", "a: 1, b: 2", "b", "2"},
      {"no colon after the name", "{a 1, a: 2}", "a", "2"},
      {"unterminated string swallows the rest", "{a: \"x, b: 1}", "b", "<none>"},
      {"escaped quote inside a string", "{a: \"x\\\", b: 1\", b: 2}", "b", "2"},
      {"backslash as the last character", "a: \"x\\", "b", "<none>"},
      {"mismatched closers stay inside their level", "{a: [}, 1], b: 2}", "b", "2"},
      {"unclosed array runs to the end", "{a: [1, b: 2}", "b", "<none>"},
      {"nesting at the limit", "{a: " + nested(JsonField::kMaxDepth) + ", b: 2}", "b", "2"},
      {"nesting over the limit", "{a: " + nested(JsonField::kMaxDepth + 1) + ", b: 2}", "b", "<none>"},
      {"value nested over the limit", "{b: " + nested(JsonField::kMaxDepth + 1) + "}", "b", "<none>"},
      {"empty name", "{\"\": 5}", "", "5"},
      {"empty text", "", "a", "<none>"},
  };
  for (const Case& c : kCases) {
    // All rows share this line, so the row's description is what identifies a failure.
    EXPECT_EQ(spanOf(c.json, c.name), c.span) << c.what;
  }
}

TEST(JsonField, StaysWithinTheGivenLength) {
  // Six bytes cover just "{a: 1}", so b lies past the end although the buffer holds it.
  EXPECT_EQ(spanOf("{a: 1}, b: 2}", "b", 6), "<none>");
  // Ten of the eleven bytes: the last digit is cut off and 22 is seen as 2.
  EXPECT_EQ(spanOf("a: 1, b: 22", "b", 10), "2");
  EXPECT_EQ(spanOf("{a: 1}", "a", 0), "<none>");
  EXPECT_EQ(spanOf("{a: 1}", "a", -5), "<none>");
  JsonField field;
  EXPECT_FALSE(JsonField::find(field, nullptr, 5, "a"));
  EXPECT_FALSE(JsonField::find(field, "{a: 1}", 6, nullptr));
  // The length claims far more than the literal holds. This works because find tests the limit
  // before it reads a character.
  EXPECT_FALSE(JsonField::find(field, "{a: 1}", JsonField::kMaxTextLength + 1, "a"));
}

TEST(JsonField, NestedMembersAreFoundInTheirSpan) {
  // Both levels have a "type"; searching the span of data must give the inner "pen", not
  // "response". json has to stay alive throughout, since both spans point into its buffer.
  const std::string json = "{\"type\":\"response\",\"data\":{\"type\":\"pen\",\"width\":3}}";
  JsonField data;
  ASSERT_TRUE(JsonField::find(data, json.data(), static_cast<int>(json.size()), "data"));
  JsonField type;
  ASSERT_TRUE(JsonField::find(type, data.text, data.length, "type"));
  EXPECT_EQ(type.toString(), CString("pen"));
  JsonField missing;
  EXPECT_FALSE(JsonField::find(missing, data.text, data.length, "code"));
  // A missing member has a null text, an empty one a non-null text of length 0. toString gives an
  // empty string for both, so isEmpty is what tells them apart.
  EXPECT_FALSE(missing.isEmpty());
  JsonField empty;
  ASSERT_TRUE(JsonField::find(empty, "{a: , b: 1}", 11, "a"));
  EXPECT_TRUE(empty.isEmpty());
  EXPECT_EQ(empty.toString(), CString());
}

TEST(JsonField, DecodesValues) {
  struct Case {
    const char* what;
    std::string span;
    CString text;
  };
  // The bytes C3 and A9 make one character when adjacent, but with \n between them each becomes
  // U+FFFD. The expected "\xEF\xBF\xBD" "A" is split into two literals because the hexadecimal
  // escape would otherwise take the A as another digit.
  const Case kCases[] = {
      {"quotes dropped, \\u escape", "\"A\\u00e9\"", CString("A\xC3\xA9")},
      {"other escapes give the character", "\"x\\\"y\\\\z\\/\\q\"", CString("x\"y\\z/q")},
      {"control escapes", "\"\\n\\r\\t\\b\\f\"", CString("\n\r\t\b\f")},
      {"surrogate pair", "\"\\uD83D\\uDE00!\"", CString("\xF0\x9F\x98\x80!")},
      {"unpaired high surrogate", "\"\\ud83dx\"", CString("\xEF\xBF\xBDx")},
      {"unpaired low surrogate", "\"\\uDE00\"", CString("\xEF\xBF\xBD")},
      {"high surrogate before a non-surrogate escape", "\"\\uD83D\\u0041\"", CString("\xEF\xBF\xBD" "A")},
      {"\\u cut off by the end ends the text", "\"ab\\u12\"", CString("ab")},
      {"malformed \\u escape", "\"\\uZZZZ\"", CString("\xEF\xBF\xBDZZZZ")},
      {"UTF-8 from the peer", "\"caf\xC3\xA9 \xE4\xB8\xAD\"", CString("caf\xC3\xA9 \xE4\xB8\xAD")},
      {"UTF-8 split by an escape", "\"\xC3\\n\xA9\"", CString("\xEF\xBF\xBD\n\xEF\xBF\xBD")},
      {"escaped UTF-8 byte", "\"\\\xC3\xA9\"", CString("\xC3\xA9")},
      {"invalid UTF-8 byte", "\"\xE9t\xC3\xA9\"", CString("\xEF\xBF\xBDt\xC3\xA9")},
      {"lone backslash at the end", "\"ab\\\"", CString("ab")},
      {"bare number", "12", CString("12")},
      {"a single quote character is kept", "\"", CString("\"")},
      {"object span as it stands", "{c: 3}", CString("{c: 3}")},
  };
  for (const Case& c : kCases) {
    JsonField field;
    // Borrows the row's own buffer, which lives as long as the table.
    field.text = c.span.data();
    field.length = static_cast<int32_t>(c.span.size());
    EXPECT_EQ(field.toString(), c.text) << c.what;
  }
}

}  // namespace
}  // namespace quillora
