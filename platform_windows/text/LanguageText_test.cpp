/*
 * Checks the linked packs themselves, then loading, fallback, aliases and listing through the
 * public functions. The table, the module and the hook belong to the whole process and outlive a
 * test, so the tests that set a hook or a module put null back before they end.
 */
#include "platform_windows/text/LanguageText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/CMemFile.h"
#include "platform/text/KeyValueText.h"
#include "platform_windows/text/AliasText.h"
#include "platform_windows/text/ResourceLanguagePacks.h"

// The packs are linked into this program, as they will be into the main library.
namespace platform_windows {
namespace {

// Kept in the order in which the packs are listed, because the last test compares by position. The
// "_" pack stays at the end, as it is never offered.
const wchar_t* const kPacks[] = {L"AR_AE", L"DE_DE", L"EN_US", L"ES_ES", L"FR_FR", L"JA_JP", L"KO_KR",
                                 L"NL_NL", L"RU_RU", L"TR_TR", L"VI_VN", L"ZH_CN", L"_KK_KZ"};

TEST(LanguageText, EveryPackIsWellFormedUtf8WithItsLanguageNamed) {
  const ResourceLanguagePacks packs(nullptr);
  for (const wchar_t* name : kPacks) {
    SCOPED_TRACE(CString(name).toUtf8());
    const BYTE* data = nullptr;
    UINT size = 0;
    ASSERT_TRUE(packs.find(CString(name), data, size));
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // Decoding and encoding again must give the same bytes; an invalid sequence would not survive
    // the round trip.
    EXPECT_EQ(CString::fromUtf8(bytes).toUtf8(), bytes) << "not UTF-8";
    CMemFile file(data, size);
    quillora::KeyValueText pack;
    ASSERT_EQ(pack.parse(&file), 1);
    EXPECT_FALSE(pack.getValue(pack.findKey(L"Language")).IsEmpty());
    EXPECT_FALSE(pack.getValue(pack.findKey(L"LanguageEng")).IsEmpty());
    EXPECT_FALSE(pack.getValue(pack.findKey(L"CountryEng")).IsEmpty());
  }
  const BYTE* data = nullptr;
  UINT size = 0;
  EXPECT_FALSE(packs.find(CString(L"XX_YY"), data, size));
  // FindResourceW would read "#1" as resource number 1, so find has to turn it down itself.
  EXPECT_FALSE(packs.find(CString(L"#1"), data, size));
}

TEST(LanguageText, LoadsThePackOfACodeWithEnglishBehindIt) {
  // The language alone is enough: "KO" leads to the KO_KR pack.
  EXPECT_TRUE(LoadLanguage(L"KO"));
  EXPECT_EQ(GetText(L"SelectTool", L"Select All"), CString("\xEB\xAA\xA8\xEB\x91\x90 \xEC\x84\xA0\xED\x83\x9D"));
  EXPECT_EQ(GetText(L"SelectTool", L"Unlock"), CString(L"Unlock"));  // not translated yet: English
  EXPECT_EQ(GetText(nullptr, L"LanguageEng"), CString(L"Korean"));
  EXPECT_TRUE(LoadLanguage(L"DE_DE"));
  EXPECT_EQ(GetText(L"SelectTool", L"Paste"), CString("Einf\xC3\xBCgen"));

  // The failed load still replaces the German table, so "Paste" now comes back in English and not
  // as the German text checked just above.
  EXPECT_FALSE(LoadLanguage(L"XX_YY"));
  EXPECT_EQ(GetText(L"SelectTool", L"Paste"), CString(L"Paste"));
  EXPECT_EQ(GetText(nullptr, L"LanguageEng"), CString(L"English"));
  EXPECT_EQ(GetText(L"Advices", L"NOTI_LAST1W"),
            CString(L"This Quillora3 version will soon no longer be supported.\n"
                    L"Please update to the latest version now."));
  // The placeholder comes back untouched, since filling it is the caller's work.
  EXPECT_EQ(GetText(L"Advices", L"NOTI_COMMERR"), CString(L"Communication with the server FAILED! $CODE$"));
  EXPECT_EQ(GetText(L"SelectTool", L"Title]Lock"), CString(L"Lock"));
  EXPECT_EQ(GetText(L"SelectTool", L"No such key"), CString(L"No such key"));

  // With no language given the Windows UI language decides; English still answers.
  LoadLanguage(nullptr);
  // Which language was loaded depends on the machine, so only the presence of a text can be
  // checked.
  EXPECT_FALSE(GetText(L"CropTool", L"CRP_SAVFILE").IsEmpty());
}

TEST(LanguageText, TextsBeforeAnyLoadComeFromTheKey) {
  EXPECT_EQ(GetText(L"SelectTool", L"Title]Change the Order"), CString(L"Change the Order"));
  EXPECT_EQ(GetText(L"SelectTool", L"Copy"), CString(L"Copy"));
  EXPECT_FALSE(isRightToLeftLanguage());
}

TEST(LanguageText, ArabicReadsRightToLeft) {
  ASSERT_TRUE(LoadLanguage(L"AR"));
  EXPECT_TRUE(isRightToLeftLanguage());
  EXPECT_EQ(GetText(nullptr, L"RightToLeftReadingOrder"), CString(L"true"));
  // Loading a left-to-right pack after the Arabic one shows that the direction follows the current
  // table and does not stick.
  ASSERT_TRUE(LoadLanguage(L"EN_US"));
  EXPECT_FALSE(isRightToLeftLanguage());
  ASSERT_TRUE(LoadLanguage(L"_KK_KZ"));  // loadable by its exact name
  EXPECT_FALSE(isRightToLeftLanguage());
}

// A sample hook: it works on its own copy and returns that, leaving the caller's text alone.
CString shout(const wchar_t* text) {
  CString out(text);
  out.Replace(CString(L"Quillora3"), CString(L"Board"));
  return out;
}

TEST(LanguageText, TheHostsAliasesApplyToGetTextOnly) {
  ASSERT_TRUE(LoadLanguage(L"EN_US"));
  setAliasTextHook(shout);
  EXPECT_EQ(GetText(L"GeneralSetting", L"STG_EXIT_Q"), CString(L"Do you want to EXIT from Board?"));
  CString raw;
  // LookupText skips the hook, so the raw text keeps the name that GetText has just replaced.
  LookupText(L"GeneralSetting", raw, L"STG_EXIT_Q");
  EXPECT_EQ(raw, CString(L"Do you want to EXIT from Quillora3?"));
  EXPECT_EQ(aliasText(L"Quillora3"), CString(L"Board"));
  setAliasTextHook(nullptr);
  // The hook is applied at each GetText and never stored in the table, so removing it takes effect
  // without another load.
  EXPECT_EQ(GetText(L"GeneralSetting", L"STG_EXIT_Q"), CString(L"Do you want to EXIT from Quillora3?"));
}

TEST(LanguageText, PacksComeFromTheChosenModule) {
  // kernel32 is loaded in every Windows process, and GetModuleHandleW adds no reference, so there
  // is nothing to free.
  setLanguageModule(GetModuleHandleW(L"kernel32.dll"));  // a module without packs
  EXPECT_FALSE(LoadLanguage(L"EN_US"));
  // With no pack at all, not even the English one, the text can only come from the key: the part
  // after "]".
  EXPECT_EQ(GetText(L"SelectTool", L"Title]Lock"), CString(L"Lock"));
  setLanguageModule(nullptr);
  // The module change alone does not touch the table; this load brings the program's own packs
  // back for the tests that follow.
  EXPECT_TRUE(LoadLanguage(L"EN_US"));
}

// Holds its own copies of the strings, so the records do not depend on the callback's pointers
// once it has returned.
struct Offered {
  std::wstring code, language, country, languageEng, countryEng;
  BOOL rightToLeft;
};

BOOL collect(const wchar_t* code, const wchar_t* language, const wchar_t* country, const wchar_t* languageEng,
             const wchar_t* countryEng, BOOL rightToLeft, void* context) {
  static_cast<std::vector<Offered>*>(context)->push_back(
      {code, language, country, languageEng, countryEng, rightToLeft});
  // A result of 0 would end the listing after the first entry.
  return TRUE;
}

TEST(LanguageText, OffersTheWindowsLanguageThenEveryPublicPack) {
  std::vector<Offered> offered;
  EnumLanguages(collect, &offered);
  // One entry for the Windows language and 12 public packs; the thirteenth name in kPacks starts
  // with "_" and is left out.
  ASSERT_EQ(offered.size(), 13u);
  EXPECT_EQ(offered[0].code, L"");
  EXPECT_FALSE(offered[0].language.empty());
  for (size_t i = 1; i < offered.size(); ++i) {
    // Entry 0 is the Windows language, so the packs are shifted by one: offered[1] is AR_AE, which
    // is kPacks[0], and offered[2] below is DE_DE.
    EXPECT_EQ(offered[i].code, kPacks[i - 1]);
    EXPECT_EQ(offered[i].rightToLeft, offered[i].code == L"AR_AE" ? TRUE : FALSE) << i;
  }
  EXPECT_EQ(offered[2].language, L"Deutsch");
  EXPECT_EQ(offered[2].country, L"Deutschland");
  EXPECT_EQ(offered[2].languageEng, L"German");
  EXPECT_EQ(offered[2].countryEng, L"Germany");
}

}  // namespace
}  // namespace platform_windows
