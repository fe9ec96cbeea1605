/*
 * Resolves a language code to a pack name, reads that pack and the English one into two tables,
 * and answers lookups from the first, then the second, then the key itself. load calls resolve and
 * fills both tables through parsePack; lookup only reads them, so before a load every text comes
 * from its key. enumerate uses neither table: it parses each pack into a temporary one and passes
 * the header's names to the callback.
 */
#include "platform/text/LanguageTable.h"

#include "classlib/CMemFile.h"

namespace quillora {

namespace {

// The country whose pack stands for a language when the code names no pack.
struct DefaultCountry {
  const wchar_t* language;
  const wchar_t* country;
};
// Entries have to be upper case, because resolve compares them with a code it has already
// upper-cased. A language without an entry is found only by a pack's exact name.
constexpr DefaultCountry kDefaultCountries[] = {
    {L"AR", L"AE"}, {L"DE", L"DE"}, {L"EN", L"US"}, {L"ES", L"ES"}, {L"FR", L"FR"}, {L"JA", L"JP"}, {L"KK", L"KZ"},
    {L"KO", L"KR"}, {L"NL", L"NL"}, {L"TR", L"TR"}, {L"RU", L"RU"}, {L"VI", L"VN"}, {L"ZH", L"CN"},
};

CString defaultCountry(const CString& language) {
  for (const DefaultCountry& d : kDefaultCountries) {
    if (language == d.language) return CString(d.country);
  }
  return CString();
}

CString upper(CString text) {
  text.MakeUpper();
  return text;
}

bool hasPack(const LanguagePackSource& source, const CString& name) {
  const BYTE* data = nullptr;
  UINT size = 0;
  return source.find(name, data, size);
}

// A pack that is missing or refused by the reader leaves the table empty.
void parsePack(const LanguagePackSource& source, const CString& name, KeyValueText& table) {
  const BYTE* data = nullptr;
  UINT size = 0;
  if (!source.find(name, data, size)) return;
  CMemFile file(data, size);
  if (!table.parse(&file)) table.clear();
}

// A header line that is missing reads as empty: findKey gives -1, and getValue gives an empty
// string for that index.
CString headerValue(const KeyValueText& pack, const wchar_t* key) {
  return pack.getValue(pack.findKey(CString(key)));
}

// An entry is a single line of the pack, so a break inside a text is written as backslash and "n".
// It comes back as a line feed without a carriage return.
CString unescapeLineBreaks(CString text) {
  text.Replace(CString(L"\\n"), CString(L"\n"));
  return text;
}

}  // namespace

const wchar_t* const LanguageTable::kFallbackPack = L"EN_US";

CString LanguageTable::resolve(const LanguagePackSource& source, const CString& code) {
  const CString name = upper(code);
  if (name.IsEmpty()) return CString();
  // The exact name goes first, so a pack such as "_KK_KZ" is reachable although the split below
  // would find no language in front of its first "_".
  if (hasPack(source, name)) return name;
  // The language is all of the code before the country: ISO 639 has three-letter codes
  // too, and "KOK" (Konkani) must not be taken for "KO" (Korean).
  const int separator = name.FindOneOf(CString(L"_-"));
  const CString language = separator < 0 ? name : name.Left(separator);
  const CString country = defaultCountry(language);
  if (country.IsEmpty()) return CString();
  // For "KO_KP" without a pack of its own, the language is "KO", its country "KR", and "KO_KR" is
  // tried.
  const CString usual = language + CString(L"_") + country;
  return hasPack(source, usual) ? usual : CString();
}

void LanguageTable::clear() {
  primary_.clear();
  fallback_.clear();
}

BOOL LanguageTable::load(const LanguagePackSource& source, const CString& code, const CString& uiLanguage,
                         const CString& uiCountry) {
  // parse adds to what a table holds and searches return the first match, so texts of the previous
  // language would win without this.
  clear();
  const CString wanted = code.IsEmpty() ? uiLanguage + CString(L"_") + uiCountry : code;
  const CString name = resolve(source, wanted);
  if (!name.IsEmpty()) parsePack(source, name, primary_);
  parsePack(source, CString(kFallbackPack), fallback_);
  // TRUE means that a pack was found, not that it could be read. A refused pack leaves primary_
  // empty and the texts come from English.
  return name.IsEmpty() ? FALSE : TRUE;
}

void LanguageTable::lookup(const CString::XCHAR* section, CString& out, const CString& key) const {
  // Packs keep line breaks of keys and texts as the two characters "\n".
  CString k = key;
  // The pair has to go before the single line feed; the other way round, the carriage return would
  // stay in the key and it would match nothing.
  k.Replace(CString(L"\r\n"), CString(L"\\n"));
  k.Replace(CString(L"\n"), CString(L"\\n"));
  for (const KeyValueText* table : {&primary_, &fallback_}) {
    const KeyValueText::Section* s = section ? table->findSection(CString(section)) : table;
    if (!s) continue;
    const int index = s->findKey(k);
    // An entry with an empty value counts as found, so the answer is empty and English is not
    // asked.
    if (index >= 0) {
      out = unescapeLineBreaks(s->getValue(index));
      return;
    }
  }
  // "Title]Lock": a key may carry its own default text after a "]".
  const int close = k.Find(CString::XCHAR(']'));
  // In "Title]Lock" the bracket is at 5 and the text from 6 on is "Lock". With no bracket, or one
  // at 0, the caller's key is returned as it came, line breaks included.
  out = close > 0 ? unescapeLineBreaks(k.Mid(close + 1)) : key;
}

bool LanguageTable::isRightToLeft() const {
  CString value;
  // When no header has the line, lookup hands back the key's own name, which is not "true", so the
  // answer is false.
  lookup(nullptr, value, CString(L"RightToLeftReadingOrder"));
  value.Trim();
  return value.CompareNoCase(CString(L"true")) == 0;
}

void LanguageTable::enumerate(const LanguagePackSource& source, const LocaleNames& user, LanguageEnumProc callback,
                              void* context) {
  if (!callback) return;
  const CString empty;
  const CString userCode = user.isoLanguage + CString(L"_") + user.isoCountry;
  BOOL more;
  if (!resolve(source, userCode).IsEmpty()) {
    more = callback(empty, user.nativeLanguage, user.nativeCountry, user.englishLanguage, user.englishCountry, FALSE,
                    context);
  } else {
    const CString english(L"English");
    const CString us(L"United States");
    more = callback(empty, english, us, english, us, FALSE, context);
  }
  if (!more) return;

  for (const CString& name : source.names()) {
    if (name.GetAt(0) == '_') continue;  // loadable by its exact name, never offered
    // A new table for each pack keeps one header's values from showing up in the next. A refused
    // pack stays empty and is skipped below for want of a language.
    KeyValueText pack;
    parsePack(source, name, pack);
    CString language = headerValue(pack, L"Language");
    CString country = headerValue(pack, L"Country");
    const CString languageEng = headerValue(pack, L"LanguageEng");
    const CString countryEng = headerValue(pack, L"CountryEng");
    CString rightToLeft = headerValue(pack, L"RightToLeftReadingOrder");
    rightToLeft.Trim();
    if (language.IsEmpty()) language = languageEng;
    if (language.IsEmpty()) continue;
    if (country.IsEmpty()) country = countryEng;
    const BOOL rtl = rightToLeft.CompareNoCase(CString(L"true")) == 0 ? TRUE : FALSE;
    // The strings belong to locals of this function, so a callback that wants to keep them has to
    // copy them.
    if (!callback(name, language, country, languageEng, countryEng, rtl, context)) return;
  }
}

}  // namespace quillora
