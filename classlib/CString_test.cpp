#include "classlib/CString.h"

#include <gtest/gtest.h>

namespace {

CString units(std::initializer_list<char16_t> list) {
  CString out;
  for (char16_t c : list) out.AppendChar(static_cast<CString::XCHAR>(c));
  return out;
}

TEST(CString, SurrogatePairSurvivesEveryConstruction) {
  const CString fromWide(L"x\U0001F600y");
  const CString fromUtf8("x\xF0\x9F\x98\x80y");
  const CString expected = units({u'x', 0xD83D, 0xDE00, u'y'});
  EXPECT_EQ(fromWide, expected);
  EXPECT_EQ(fromUtf8, expected);
  EXPECT_EQ(fromWide.GetLength(), 4);
  EXPECT_EQ(fromWide.toUtf8(), "x\xF0\x9F\x98\x80y");
  EXPECT_EQ(fromWide.toWide(), std::wstring(L"x\U0001F600y"));
  EXPECT_EQ(CString(fromWide.GetString()), expected);
}

TEST(CString, FormatsNumbersAndBothKindsOfText) {
  CString s;
  s.Format(L"%d|%s|%x|%ls|%hs|%5d|%-4s|%08.3f|%X|%c", -42, L"w\U0001F600", 0xBEEFu, L"wide", "n\xC3\xA9", 7, L"ab",
           3.14159, 255u, L'Z');
  EXPECT_EQ(s, CString(L"-42|w\U0001F600|beef|wide|n\u00E9|    7|ab  |0003.142|FF|Z"));
}

TEST(CString, FormatEdgeCases) {
  CString s;
  s.Format(L"%I64d %lld %u %%", static_cast<long long>(-5000000000LL), 1LL << 40, 4000000000u);
  EXPECT_EQ(s, CString(L"-5000000000 1099511627776 4000000000 %"));
  s.Format(L"%.2s|%*d|%s|%n|%q", L"abcdef", 4, 9, static_cast<const wchar_t*>(nullptr), static_cast<int*>(nullptr));
  EXPECT_EQ(s, CString(L"ab|   9|(null)||%q"));
  s.AppendFormat(L"+%d", 1);
  EXPECT_EQ(s, CString(L"ab|   9|(null)||%q+1"));
}

struct SliceCase {
  const char* what;
  CString actual;
  const char* expected;
};

TEST(CString, SlicesClampToTheText) {
  const CString t("abcdef");
  const SliceCase cases[] = {
      {"Mid inside", t.Mid(2, 3), "cde"},
      {"Mid past the end", t.Mid(4, 10), "ef"},
      {"Mid negative first", t.Mid(-3, 2), "ab"},
      {"Mid negative count", t.Mid(1, -1), ""},
      {"Mid first beyond", t.Mid(9), ""},
      {"Left too many", t.Left(10), "abcdef"},
      {"Left negative", t.Left(-1), ""},
      {"Right", t.Right(2), "ef"},
      {"Right too many", t.Right(99), "abcdef"},
      {"SpanIncluding", t.SpanIncluding("cba"), "abc"},
      {"SpanExcluding", t.SpanExcluding("d"), "abc"},
  };
  for (const SliceCase& c : cases) EXPECT_EQ(c.actual, CString(c.expected)) << c.what;
}

TEST(CString, FindAndReplace) {
  CString t("a-b-c");
  EXPECT_EQ(t.Find('-'), 1);
  EXPECT_EQ(t.Find('-', 2), 3);
  EXPECT_EQ(t.Find('-', 9), -1);
  EXPECT_EQ(t.Find("b-c"), 2);
  EXPECT_EQ(t.Find("x"), -1);
  EXPECT_EQ(t.ReverseFind('-'), 3);
  EXPECT_EQ(t.FindOneOf("cb"), 2);
  EXPECT_EQ(t.Replace("-", "--"), 2);
  EXPECT_EQ(t, "a--b--c");
  EXPECT_EQ(t.Replace("", "x"), 0);
  EXPECT_EQ(t.Replace('-', '+'), 4);
  EXPECT_EQ(t.Remove('+'), 4);
  EXPECT_EQ(t, "abc");
  EXPECT_EQ(t.Insert(1, "XY"), 5);
  EXPECT_EQ(t.Insert(99, 'Z'), 6);
  EXPECT_EQ(t, "aXYbcZ");
  EXPECT_EQ(t.Delete(1, 2), 4);
  EXPECT_EQ(t.Delete(3, 50), 3);
  EXPECT_EQ(t, "abc");
}

TEST(CString, TrimCaseAndCompare) {
  CString t(L" \t\u00A0 Hello \r\n");
  EXPECT_EQ(t.Trim(), "Hello");
  CString u("xxhixx");
  EXPECT_EQ(u.TrimLeft('x'), "hixx");
  EXPECT_EQ(u.TrimRight("x"), "hi");
  CString v(L"Stra\u00DFe \u00C9t\u00E9");
  EXPECT_EQ(CString(v).MakeUpper(), CString(L"STRA\u00DFE \u00C9T\u00C9"));
  EXPECT_EQ(CString(v).MakeLower(), CString(L"stra\u00DFe \u00E9t\u00E9"));
  EXPECT_EQ(CString("abc").CompareNoCase("ABC"), 0);
  EXPECT_LT(CString("abc").CompareNoCase("ABD"), 0);
  EXPECT_GT(CString("abcd").Compare("abc"), 0);
  EXPECT_TRUE(CString("a") < CString("b"));
  EXPECT_TRUE(CString("a") != CString("b"));
}

TEST(CString, TokenizeSkipsEmptyTokens) {
  const CString t(";a;;bc;");
  int start = 0;
  EXPECT_EQ(t.Tokenize(";", start), "a");
  EXPECT_EQ(t.Tokenize(";", start), "bc");
  EXPECT_EQ(t.Tokenize(";", start), "");
  EXPECT_EQ(start, -1);
}

TEST(CString, BufferAccessForWin32Calls) {
  CString t;
  CString::PXSTR buffer = t.GetBuffer(10);
  buffer[0] = 'o';
  buffer[1] = 'k';
  buffer[2] = 0;
  t.ReleaseBuffer();
  EXPECT_EQ(t, "ok");
  t.GetBufferSetLength(5)[4] = '!';
  t.ReleaseBuffer(5);
  EXPECT_EQ(t.GetLength(), 5);
  EXPECT_EQ(t.GetAt(4), '!');
  EXPECT_EQ(t.GetAt(5), 0);
  EXPECT_EQ(t.GetAt(-1), 0);
}

TEST(CString, NullTextIsEmpty) {
  EXPECT_TRUE(CString(static_cast<const char*>(nullptr)).IsEmpty());
  EXPECT_TRUE(CString(static_cast<CString::PCXSTR>(nullptr)).IsEmpty());
  EXPECT_TRUE(CString(nullptr).IsEmpty());
  EXPECT_EQ(CString("ab") + L"c" + CString::XCHAR('d'), "abcd");
}

}  // namespace
