/*
 * Pins down how CString turns wide, UTF-8 and ANSI text into UTF-16 code units, which conversions
 * the compiler must refuse, and how formatting, slicing, searching, trimming, tokenizing and raw
 * buffer access treat their edge cases. The conversion rules are checked with static_assert, so
 * breaking one stops the build; the rest runs as gtest cases. The cases share no strings, but
 * within a case the steps often edit one string in turn, so their order matters.
 */
#include "classlib/CString.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// Builds the expected text unit by unit, so that it passes through none of the decoding
// constructors under test.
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
  // U+1F600 lies beyond 16 bits and takes two units, 0xD83D and 0xDE00, so x, the pair and y make
  // 4.
  EXPECT_EQ(fromWide.GetLength(), 4);
  EXPECT_EQ(fromWide.toUtf8(), "x\xF0\x9F\x98\x80y");
  EXPECT_EQ(fromWide.toWide(), std::wstring(L"x\U0001F600y"));
  EXPECT_EQ(CString(fromWide.GetString()), expected);
}

// Narrow text never becomes a CString by itself: the caller says whether it is UTF-8 or
// ANSI text, so none is decoded the wrong way without anyone noticing.
template <typename T, typename = void>
struct ComparesWith : std::false_type {};
// Chosen only when the comparison compiles; otherwise void_t drops this specialization and the
// false primary template is left. The two traits below work the same way.
template <typename T>
struct ComparesWith<T, std::void_t<decltype(std::declval<const CString&>() == std::declval<T>())>> : std::true_type {};
template <typename T, typename = void>
struct AddsTo : std::false_type {};
template <typename T>
struct AddsTo<T, std::void_t<decltype(std::declval<const CString&>() + std::declval<T>())>> : std::true_type {};
template <typename T, typename = void>
struct AppendsTo : std::false_type {};
template <typename T>
struct AppendsTo<T, std::void_t<decltype(std::declval<CString&>() += std::declval<T>())>> : std::true_type {};

static_assert(!std::is_convertible_v<const char*, CString>, "no implicit UTF-8 decoding");
static_assert(std::is_constructible_v<CString, const char*>, "the UTF-8 constructor stays, explicit");
// Assignment has no overload for narrow text, so it would need the implicit conversion that must
// not exist.
static_assert(!std::is_assignable_v<CString&, const char*>);
static_assert(!ComparesWith<const char*>::value && !AddsTo<const char*>::value && !AppendsTo<const char*>::value);
static_assert(std::is_convertible_v<const wchar_t*, CString> && ComparesWith<const wchar_t*>::value &&
              AddsTo<const wchar_t*>::value && AppendsTo<const wchar_t*>::value);

TEST(CString, NarrowTextIsDecodedAsTheCallerSays) {
  const CString cafe(L"caf\u00E9");
  EXPECT_EQ(CString::fromUtf8("caf\xC3\xA9"), cafe);
  EXPECT_EQ(CString("caf\xC3\xA9"), cafe) << "the explicit constructor takes UTF-8";
#ifdef _WIN32
  // In the Western European code page, the trace's and the "A" functions' text.
  if (GetACP() == 1252) {
    // 0xE9 is the whole letter in code page 1252, but in UTF-8 it only opens a three-byte
    // sequence, so the same bytes must not give the same text.
    EXPECT_EQ(CString::fromAnsi("caf\xE9"), cafe);
    EXPECT_NE(CString::fromUtf8("caf\xE9"), cafe);
  }
#else
  EXPECT_EQ(CString::fromAnsi("caf\xC3\xA9"), cafe) << "natively ANSI text is UTF-8";
#endif
  EXPECT_TRUE(CString::fromAnsi("").IsEmpty());
}

TEST(CString, FormatsNumbersAndBothKindsOfText) {
  CString s;
  // %s and %ls take wide text, %hs narrow text. %08.3f rounds 3.14159 to 3.142 and pads its five
  // characters with zeros to eight: 0003.142.
  s.Format(L"%d|%s|%x|%ls|%hs|%5d|%-4s|%08.3f|%X|%c", -42, L"w\U0001F600", 0xBEEFu, L"wide", "n\xC3\xA9", 7, L"ab",
           3.14159, 255u, L'Z');
  EXPECT_EQ(s, CString(L"-42|w\U0001F600|beef|wide|n\u00E9|    7|ab  |0003.142|FF|Z"));
}

TEST(CString, FormatEdgeCases) {
  CString s;
  // The values do not fit a signed 32-bit int, so a length or sign modifier that was ignored would
  // show in the result.
  s.Format(L"%I64d %lld %u %%", static_cast<long long>(-5000000000LL), 1LL << 40, 4000000000u);
  EXPECT_EQ(s, CString(L"-5000000000 1099511627776 4000000000 %"));
  // %*d takes two arguments, the width 4 and then the value 9. %n yields no text, and the unknown
  // %q is copied as it stands.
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
  // A negative first is raised to 0 and leaves the count alone: Mid(-3, 2) gives two characters,
  // not none.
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
      {"SpanIncluding", t.SpanIncluding(L"cba"), "abc"},
      {"SpanExcluding", t.SpanExcluding(L"d"), "abc"},
  };
  for (const SliceCase& c : cases) EXPECT_EQ(c.actual, CString(c.expected)) << c.what;
}

TEST(CString, FindAndReplace) {
  CString t("a-b-c");
  EXPECT_EQ(t.Find('-'), 1);
  EXPECT_EQ(t.Find('-', 2), 3);
  EXPECT_EQ(t.Find('-', 9), -1);
  EXPECT_EQ(t.Find(L"b-c"), 2);
  EXPECT_EQ(t.Find(L"x"), -1);
  EXPECT_EQ(t.ReverseFind('-'), 3);
  EXPECT_EQ(t.FindOneOf(L"cb"), 2);
  // Inserted text is not searched again, or replacing a dash by two dashes would never end. The
  // two hits leave four dashes for the later Replace and Remove to count.
  EXPECT_EQ(t.Replace(L"-", L"--"), 2);
  EXPECT_EQ(t, L"a--b--c");
  // Empty search text matches nothing and changes nothing.
  EXPECT_EQ(t.Replace(L"", L"x"), 0);
  EXPECT_EQ(t.Replace('-', '+'), 4);
  EXPECT_EQ(t.Remove('+'), 4);
  EXPECT_EQ(t, L"abc");
  EXPECT_EQ(t.Insert(1, L"XY"), 5);
  // An index past the end appends, so the length goes from 5 to 6.
  EXPECT_EQ(t.Insert(99, 'Z'), 6);
  EXPECT_EQ(t, L"aXYbcZ");
  EXPECT_EQ(t.Delete(1, 2), 4);
  // The text is abcZ here; only one character lies behind index 3, so the count of 50 is cut to 1.
  EXPECT_EQ(t.Delete(3, 50), 3);
  EXPECT_EQ(t, L"abc");
}

TEST(CString, TrimCaseAndCompare) {
  CString t(L" \t\u00A0 Hello \r\n");
  // The no-break space U+00A0 counts as white space too.
  EXPECT_EQ(t.Trim(), L"Hello");
  CString u("xxhixx");
  EXPECT_EQ(u.TrimLeft('x'), L"hixx");
  EXPECT_EQ(u.TrimRight(L"x"), L"hi");
  CString v(L"Stra\u00DFe \u00C9t\u00E9");
  // Case mapping is unit for unit, so the sharp s stays and the length never changes.
  EXPECT_EQ(CString(v).MakeUpper(), CString(L"STRA\u00DFE \u00C9T\u00C9"));
  EXPECT_EQ(CString(v).MakeLower(), CString(L"stra\u00DFe \u00E9t\u00E9"));
  EXPECT_EQ(CString("abc").CompareNoCase(L"ABC"), 0);
  EXPECT_LT(CString("abc").CompareNoCase(L"ABD"), 0);
  EXPECT_GT(CString("abcd").Compare(L"abc"), 0);
  EXPECT_TRUE(CString("a") < CString("b"));
  EXPECT_TRUE(CString("a") != CString("b"));
}

TEST(CString, TokenizeSkipsEmptyTokens) {
  // The first call skips index 0 and returns a; the second skips both delimiters at 2 and 3 and
  // returns bc; the third finds only the last delimiter.
  const CString t(";a;;bc;");
  int start = 0;
  EXPECT_EQ(t.Tokenize(L";", start), L"a");
  EXPECT_EQ(t.Tokenize(L";", start), L"bc");
  EXPECT_EQ(t.Tokenize(L";", start), L"");
  EXPECT_EQ(start, -1);
}

TEST(CString, BufferAccessForWin32Calls) {
  CString t;
  CString::PXSTR buffer = t.GetBuffer(10);
  buffer[0] = 'o';
  buffer[1] = 'k';
  buffer[2] = 0;
  t.ReleaseBuffer();
  EXPECT_EQ(t, L"ok");
  t.GetBufferSetLength(5)[4] = '!';
  // The length is given because units 2 and 3 were not set here; searching for a 0 could end the
  // text before the exclamation mark.
  t.ReleaseBuffer(5);
  EXPECT_EQ(t.GetLength(), 5);
  EXPECT_EQ(t.GetAt(4), '!');
  EXPECT_EQ(t.GetAt(5), 0);
  EXPECT_EQ(t.GetAt(-1), 0);
}

TEST(CString, NullTextIsEmpty) {
  // The casts pick the constructor: UTF-8 pointer, UTF-16 pointer, and then the nullptr_t
  // overload.
  EXPECT_TRUE(CString(static_cast<const char*>(nullptr)).IsEmpty());
  EXPECT_TRUE(CString(static_cast<CString::PCXSTR>(nullptr)).IsEmpty());
  EXPECT_TRUE(CString(nullptr).IsEmpty());
  EXPECT_EQ(CString(L"ab") + L"c" + CString::XCHAR('d'), L"abcd");
}

}  // namespace
