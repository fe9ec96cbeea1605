/*
 * Exercises the ini parser and the alias replacement on small in-memory texts. Inputs go in as raw
 * bytes through parse, and results come back through u8, so expectations can be written as UTF-8
 * literals. The replacement cases parse their aliases too, so a parser fault can fail them as
 * well.
 */
#include "launchers/args/LauncherIni.h"

#include <gtest/gtest.h>

#include <string>

#include "os/Utf16.h"

namespace launcher {
namespace {

LauncherIni parse(const std::string& bytes) {
  return parseLauncherIni(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}
std::string u8(const quillora::os::Utf16String& text) { return quillora::os::utf16ToUtf8(text); }

TEST(LauncherIniTest, ReadsTheHeaderValuesAndTheFirstOccurrenceOfEachAlias) {
  const LauncherIni ini = parse(
      "\xEF\xBB\xBFHOMEPAGE=https://example.test/start\r\n"
      "READER_ICON_IMAGE=icons\\reader.png\r\n"
      "[alias]\r\n"
      "Quillora=Brand\xC3\xA9\r\n"
      "; a comment\r\n"
      "Quillora=Later\r\n"
      "Board=Tafel\n");
  EXPECT_TRUE(ini.hasHomePage);
  EXPECT_EQ(u8(ini.homePage), "https://example.test/start");
  EXPECT_EQ(u8(ini.iconImage), "icons\\reader.png");
  // Three alias lines give two entries, because the second Quillora line is dropped. ASSERT ends
  // the test on a wrong count, before the indexing below could run past the end.
  ASSERT_EQ(ini.aliases.size(), 2u);
  EXPECT_EQ(u8(ini.aliases[0].first), "Quillora");
  EXPECT_EQ(u8(ini.aliases[0].second), "Brand\xC3\xA9");
  EXPECT_EQ(u8(ini.aliases[1].first), "Board");
}

TEST(LauncherIniTest, AHomePageAloneLeavesTheIconEmpty) {
  // An empty value still counts as given: hasHomePage, not the text, tells it apart from a missing
  // line.
  const LauncherIni ini = parse("HOMEPAGE=\n");
  EXPECT_TRUE(ini.hasHomePage);
  EXPECT_EQ(u8(ini.homePage), "");
  EXPECT_EQ(u8(ini.iconImage), "");
  EXPECT_TRUE(ini.aliases.empty());
  EXPECT_FALSE(parse("").hasHomePage);
  EXPECT_FALSE(parse("[ALIAS]\nHOMEPAGE=x\n").hasHomePage);  // only the header section counts
}

#ifndef _WIN32
// Natively the ANSI code page is UTF-8; without a mark a text still reads.
TEST(LauncherIniTest, WithoutAMarkTheTextIsReadInTheAnsiCodePage) {
  EXPECT_EQ(u8(parse("HOMEPAGE=caf\xC3\xA9\n").homePage), "caf\xC3\xA9");
}
#endif

TEST(ApplyAliasesTest, ReplacesEveryOccurrenceWithoutRescanningWhatItInserted) {
  const struct {
    const char* ini;
    const char* text;
    const char* result;
  } cases[] = {
      {"[ALIAS]\nQ=Quill\n", "Q and Q", "Quill and Quill"},
      {"[ALIAS]\naa=a\n", "aaaa", "aa"},              // not overlapping, not rescanned
      {"[ALIAS]\nab=abab\n", "xabx", "xababx"},         // the inserted text is not scanned again
      {"[ALIAS]\nA=B\nB=C\n", "A B", "C C"},            // in file order, each on the result before
      {"[ALIAS]\nq=x\n", "Q", "Q"},                     // exact case
      {"[ALIAS]\nQ=x\n", "", ""},
      {"", "Q", "Q"},
  };
  // With A=B before B=C, "A B" becomes "B B" and then "C C". The ini and the text are printed on
  // failure, since all cases share one source line.
  for (const auto& c : cases) {
    EXPECT_EQ(u8(applyAliases(quillora::os::utf8ToUtf16(c.text), parse(c.ini))), c.result) << c.ini << c.text;
  }
}

}  // namespace
}  // namespace launcher
