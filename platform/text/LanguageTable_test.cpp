/*
 * Runs LanguageTable against a small set of packs held in memory, each made to show one behaviour.
 * The tests load a table by code or by user interface language and compare single texts, which
 * tell whether the chosen pack, English or the key answered. For enumerate, a callback copies each
 * offer into a Collector, and the list is compared in order with the expected one. The packs are
 * shared by all tests and never change.
 */
#include "platform/text/LanguageTable.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace quillora {
namespace {

// Packs held in memory, in the order given.
class FakePacks : public LanguagePackSource {
 public:
  explicit FakePacks(std::vector<std::pair<std::string, std::string>> packs) : packs_(std::move(packs)) {}

  bool find(const CString& name, const BYTE*& data, UINT& size) const override {
    // The reference matters: the pointer given out leads into packs_ and stays valid as long as
    // this object, where a copy of the pair would be gone on return. Names are compared exactly,
    // so finding "ko_kr" depends on resolve making it upper case.
    for (const auto& [packName, bytes] : packs_) {
      if (name == CString::fromUtf8(packName)) {
        data = reinterpret_cast<const BYTE*>(bytes.data());
        size = static_cast<UINT>(bytes.size());
        return true;
      }
    }
    return false;
  }

  std::vector<CString> names() const override {
    std::vector<CString> out;
    for (const auto& pack : packs_) out.push_back(CString::fromUtf8(pack.first));
    return out;
  }

 private:
  std::vector<std::pair<std::string, std::string>> packs_;
};

const FakePacks& packs() {
  // FR_FR has only English names and no "Select All"; KO_KR starts with a byte-order mark; AR_AE
  // writes its flag in capitals with spaces around it. NOLANG gives no language name. The line in
  // TOOLONG has 5 + 8192 bytes, over the limit of 8192, so the reader refuses that pack.
  static const FakePacks kPacks({
      {"AR_AE",
       "Language=\xD8\xA7\xD9\x84\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A\xD8\xA9\nCountry=UAE\nLanguageEng=Arabic\n"
       "CountryEng=United Arab Emirates\nRightToLeftReadingOrder= TRUE \n[SelectTool]\nCopy=\xD9\x86\xD8\xB3\xD8\xAE\n"},
      {"EN_US",
       "Language=English\nCountry=United States\nLanguageEng=English\nCountryEng=United States\n"
       "QX_NVER=\\nversion %d.%d.%d.%d\n[SelectTool]\nSelect All=Select All\nCopy=Copy\n"
       "[Advices]\nNOTI_COMMERR=Communication with the server FAILED! $CODE$\nTwo\\nLines=First\\nSecond\n"},
      {"FR_FR", "LanguageEng=French\nCountryEng=France\n[SelectTool]\nCopy=Copier\n"},
      {"KO_KR",
       "\xEF\xBB\xBFLanguage=\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4\nCountry=Korea\nLanguageEng=Korean\n"
       "CountryEng=Korea\n[SelectTool]\nSelect All=\xEB\xAA\xA8\xEB\x91\x90 \xEC\x84\xA0\xED\x83\x9D\n"},
      {"NOLANG", "Country=Nowhere\n"},
      {"TOOLONG", "[SelectTool]\nCopy=" + std::string(KeyValueText::kMaxLineBytes, 'x') + "\n"},
      {"_KK_KZ", "Language=Kazakh\nCountryEng=Kazakhstan\n[SelectTool]\nCopy=K\xD3\xA9\xD1\x88\xD1\x96\xD1\x80\xD1\x83\n"},
  });
  return kPacks;
}

CString text(const LanguageTable& table, const char* section, const char* key) {
  CString out;
  const CString sectionText(section);
  // A null section has to stay null to reach the header. An empty string would be searched for as
  // a section name, and findSection never returns the head. sectionText is a named local so that
  // the pointer holds during the call.
  table.lookup(section ? sectionText.GetString() : nullptr, out, CString(key));
  return out;
}

TEST(LanguageTable, LoadsThePackACodeStandsFor) {
  struct Case {
    const char* code;
    const char* uiLanguage;
    const char* uiCountry;
    BOOL found;
    const char* selectAll;  // SelectTool / Select All as loaded
  };
  const char* kKorean = "\xEB\xAA\xA8\xEB\x91\x90 \xEC\x84\xA0\xED\x83\x9D";
  // The Korean text can come from KO_KR alone, so it proves which pack was loaded. AR_AE has no
  // "Select All", so in the "arn" case it is the FALSE result that shows Arabic was not taken.
  const Case kCases[] = {
      {"KO_KR", "en", "US", TRUE, kKorean},
      {"KO", "en", "US", TRUE, kKorean},           // the language's usual country
      {"ko_kr", "en", "US", TRUE, kKorean},        // pack names ignore case
      {"KO_KP", "en", "US", TRUE, kKorean},        // no such pack: the usual country's
      {"XX_YY", "ko", "KR", FALSE, "Select All"},  // unknown language: English only
      {"", "ko", "KR", TRUE, kKorean},             // empty: the Windows UI language
      {"", "ko", "XX", TRUE, kKorean},
      {"", "xx", "YY", FALSE, "Select All"},
      {"KK", "en", "US", FALSE, "Select All"},     // "_" packs only by their exact name
      {"EN_US", "ko", "KR", TRUE, "Select All"},
      // Three-letter languages are not the two-letter ones they start with.
      {"", "kok", "IN", FALSE, "Select All"},      // Konkani, not Korean
      {"KOK_IN", "en", "US", FALSE, "Select All"},
      {"KOK", "en", "US", FALSE, "Select All"},
      {"", "arn", "CL", FALSE, "Select All"},      // Mapudungun, not Arabic
  };
  for (const Case& c : kCases) {
    LanguageTable table;
    EXPECT_EQ(table.load(packs(), CString(c.code), CString(c.uiLanguage), CString(c.uiCountry)), c.found) << c.code;
    EXPECT_EQ(text(table, "SelectTool", "Select All"), CString(c.selectAll)) << c.code;
  }
  // The same pack that "KK" does not reach: that code leads to "KK_KZ", and the pack's name has a
  // "_" in front.
  LanguageTable kazakh;
  EXPECT_TRUE(kazakh.load(packs(), CString("_KK_KZ"), CString("en"), CString("US")));
  EXPECT_EQ(text(kazakh, "SelectTool", "Copy"), CString("K\xD3\xA9\xD1\x88\xD1\x96\xD1\x80\xD1\x83"));
}

TEST(LanguageTable, LooksTextsUpWithEnglishAndTheKeyBehind) {
  LanguageTable table;
  // The user interface language can be empty here, because load looks at it only when the code is
  // empty.
  ASSERT_TRUE(table.load(packs(), CString("FR_FR"), CString(), CString()));
  struct Case {
    const char* section;
    const char* key;
    const char* text;
  };
  // "Copier" is the only text that comes from the French section. For "selecttool" and
  // "NoSuchSection" neither pack has the section, so "Copy" there is the key itself. QX_NVER is
  // not in the French header, so the English header answers, and its backslash and "n" come out as
  // a line feed.
  const Case kCases[] = {
      {"SelectTool", "Copy", "Copier"},                   // the chosen pack
      {"SelectTool", "Select All", "Select All"},         // English behind it
      {"selecttool", "Copy", "Copy"},                     // sections match exactly
      {"SelectTool", "Title]Lock", "Lock"},               // a key's own default text
      {"SelectTool", "]Lock", "]Lock"},                   // "]" first is no prefix
      {"SelectTool", "Unknown key", "Unknown key"},
      {"NoSuchSection", "Copy", "Copy"},
      {"Advices", "NOTI_COMMERR", "Communication with the server FAILED! $CODE$"},  // placeholders stay
      {"Advices", "Two\nLines", "First\nSecond"},         // line breaks both ways
      {"Advices", "Two\r\nLines", "First\nSecond"},
      {"Advices", "Msg]One\nTwo", "One\nTwo"},
      {nullptr, "QX_NVER", "\nversion %d.%d.%d.%d"},      // the header
      {nullptr, "LanguageEng", "French"},
      {nullptr, "Copy", "Copy"},
  };
  for (const Case& c : kCases) {
    // A null char pointer must not be streamed, so the header cases print a name in its place.
    EXPECT_EQ(text(table, c.section, c.key), CString(c.text)) << (c.section ? c.section : "(header)") << " / " << c.key;
  }
}

TEST(LanguageTable, TextsBeforeAnyLoadAndFromARefusedPackComeFromTheKey) {
  // Without a load both tables are just an empty head, so each lookup ends at the key or at the
  // part after its "]".
  LanguageTable empty;
  EXPECT_EQ(text(empty, "SelectTool", "Copy"), CString("Copy"));
  EXPECT_EQ(text(empty, "SelectTool", "Title]Change the Order"), CString("Change the Order"));
  LanguageTable broken;
  // The pack exists, so load reports TRUE even though the reader refuses its content.
  EXPECT_TRUE(broken.load(packs(), CString("TOOLONG"), CString(), CString()));
  EXPECT_EQ(text(broken, "SelectTool", "Copy"), CString("Copy"));  // from English
}

TEST(LanguageTable, RightToLeftComesFromThePackHeader) {
  LanguageTable table;
  table.load(packs(), CString("AR"), CString(), CString());
  // The header value is " TRUE ", so this also covers the surrounding spaces and the capitals.
  EXPECT_TRUE(table.isRightToLeft());
  // The same table is loaded again, so this fails if anything of the Arabic header is left.
  // Neither the Korean nor the English header has the line.
  table.load(packs(), CString("KO"), CString(), CString());
  EXPECT_FALSE(table.isRightToLeft());
  table.load(packs(), CString(), CString("arn"), CString("CL"));
  EXPECT_FALSE(table.isRightToLeft()) << "Mapudungun is not mirrored as Arabic";
  EXPECT_FALSE(LanguageTable().isRightToLeft());
}

// Holds copies of one call's strings, since the pointers passed to the callback need not outlive
// the call. The comparison and the stream operator let EXPECT_EQ compare whole lists and print
// them when they differ.
struct Offered {
  std::string code, language, country, languageEng, countryEng;
  BOOL rightToLeft;
  bool operator==(const Offered& o) const {
    return code == o.code && language == o.language && country == o.country && languageEng == o.languageEng &&
           countryEng == o.countryEng && rightToLeft == o.rightToLeft;
  }
};

std::ostream& operator<<(std::ostream& os, const Offered& o) {
  return os << "{" << o.code << ", " << o.language << ", " << o.country << ", " << o.languageEng << ", "
            << o.countryEng << ", " << o.rightToLeft << "}";
}

struct Collector {
  std::vector<Offered> offered;
  // Well above the five offers these packs lead to, so a collector stops the enumeration only when
  // a test lowers it.
  size_t stopAfter = 100;
};

BOOL collect(const CString::XCHAR* code, const CString::XCHAR* language, const CString::XCHAR* country,
             const CString::XCHAR* languageEng, const CString::XCHAR* countryEng, BOOL rightToLeft, void* context) {
  auto* collector = static_cast<Collector*>(context);
  collector->offered.push_back({CString(code).toUtf8(), CString(language).toUtf8(), CString(country).toUtf8(),
                                CString(languageEng).toUtf8(), CString(countryEng).toUtf8(), rightToLeft});
  // The offer is stored before the count is checked, so a stopAfter of 1 keeps one offer and then
  // returns 0.
  return collector->offered.size() < collector->stopAfter;
}

TEST(LanguageTable, OffersTheSystemLanguageThenEveryPublicPack) {
  // In the order of the packs. FR_FR has no native names and shows its English ones in both
  // places. NOLANG is left out for lack of a language name, TOOLONG because its refused text
  // leaves no header, and "_KK_KZ" because of its first character.
  const std::vector<Offered> packsOffered = {
      {"AR_AE", "\xD8\xA7\xD9\x84\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A\xD8\xA9", "UAE", "Arabic", "United Arab Emirates", TRUE},
      {"EN_US", "English", "United States", "English", "United States", FALSE},
      {"FR_FR", "French", "France", "French", "France", FALSE},
      {"KO_KR", "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4", "Korea", "Korean", "Korea", FALSE},
  };
  // There is no "KO_KP" pack, but the code resolves to KO_KR, and that is enough for the user's
  // own names to be offered. The invented names show that they come from the locale and not from
  // the pack.
  LocaleNames korean{CString("KoNative"), CString("KrNative"), CString("Korean"), CString("Korea"), CString("ko"),
                     CString("KP")};
  Collector withPack;
  LanguageTable::enumerate(packs(), korean, collect, &withPack);
  std::vector<Offered> expected = {{"", "KoNative", "KrNative", "Korean", "Korea", FALSE}};
  expected.insert(expected.end(), packsOffered.begin(), packsOffered.end());
  EXPECT_EQ(withPack.offered, expected);

  LocaleNames unknown{CString("X"), CString("Y"), CString("Xish"), CString("Yland"), CString("xx"), CString("YY")};
  Collector withoutPack;
  LanguageTable::enumerate(packs(), unknown, collect, &withoutPack);
  // Only the first offer depends on the user's locale; the packs after it stay the same.
  expected[0] = {"", "English", "United States", "English", "United States", FALSE};
  EXPECT_EQ(withoutPack.offered, expected);

  // A three-letter language without a pack of its own is offered as English too.
  LocaleNames konkani{CString("KokNative"), CString("InNative"), CString("Konkani"), CString("India"), CString("kok"),
                      CString("IN")};
  Collector threeLetters;
  LanguageTable::enumerate(packs(), konkani, collect, &threeLetters);
  EXPECT_EQ(threeLetters.offered, expected);

  // 1 stops at the system language, before any pack is read; 3 stops inside the loop over the
  // packs, after AR_AE and EN_US.
  for (size_t stopAfter : {size_t(1), size_t(3)}) {
    Collector stopping;
    stopping.stopAfter = stopAfter;
    LanguageTable::enumerate(packs(), unknown, collect, &stopping);
    EXPECT_EQ(stopping.offered.size(), stopAfter);
  }
}

}  // namespace
}  // namespace quillora
