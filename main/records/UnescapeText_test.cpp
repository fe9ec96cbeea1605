#include "main/records/UnescapeText.h"

#include <gtest/gtest.h>

namespace main {
namespace {

TEST(UnescapeText, Cases) {
  struct Case {
    const wchar_t* text;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {L"\"ab\"", L"ab"},
      {L"\"", L"\""},                 // one character: not a quoted text
      {L"\"\"", L""},
      {L"\"ab", L"\"ab"},
      {L"a\\nb\\tc", L"a\nb\tc"},
      {L"a\\u0041", L"aA"},
      {L"\\u00e9\\u00C9!", L"\u00e9\u00c9!"},
      {L"x\\u41", L"x"},              // fewer than three after \u: the rest goes
      {L"x\\u041", L"xA"},            // exactly three: read, and the text ends
      {L"\\u41zzq", L"Aq"},           // four taken, read up to the first non-digit
      {L"a\\u0000b", L"ab"},          // no zero unit inside a text
      {L"\\\"q\\\\", L"\"q\\"},
      {L"a\\", L"a"},                 // a lone backslash at the end
      {L"\"a\\\"", L"a"},             // the quotes go first; then the lone backslash
      {L"\\x\\y", L"xy"},
  };
  for (const Case& c : cases) EXPECT_EQ(unescapeText(CString(c.text)), CString(c.expected)) << CString(c.text).toUtf8();
}

}  // namespace
}  // namespace main
