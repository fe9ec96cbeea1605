// The language texts of a process: the chosen language pack with the English pack
// ("EN_US") behind it, looked up by (section, key). Packs are KeyValueText files; their
// header (the lines before the first section) names the language.
#pragma once

#include "classlib/CString.h"
#include "os/Types.h"
#include "platform/text/KeyValueText.h"
#include "platform/text/LanguagePackSource.h"

namespace quillora {

// Names of a locale as Windows gives them; iso* are the ISO 639 / ISO 3166 codes.
struct LocaleNames {
  CString nativeLanguage;
  CString nativeCountry;
  CString englishLanguage;
  CString englishCountry;
  CString isoLanguage;
  CString isoCountry;
};

// Called once per offered language; returning 0 stops the enumeration. code is empty
// for "follow the Windows UI language".
using LanguageEnumProc = BOOL (*)(const CString::XCHAR* code, const CString::XCHAR* language,
                                  const CString::XCHAR* country, const CString::XCHAR* languageEng,
                                  const CString::XCHAR* countryEng, BOOL rightToLeft, void* context);

class LanguageTable {
 public:
  static const wchar_t* const kFallbackPack;  // "EN_US"

  LanguageTable() = default;
  LanguageTable(const LanguageTable&) = delete;
  LanguageTable& operator=(const LanguageTable&) = delete;

  // Replaces both tables: the pack named code ("KO_KR"), or, when only its language
  // (all of the code before "_") matches a pack ("KO", "KO_XX"), the pack of the
  // language's usual country (a language such as "KOK" without one gets none); with an
  // empty code the pack of uiLanguage and uiCountry (ISO codes). English always goes
  // behind it. FALSE when no pack was found for the code (texts then come from English
  // or from the key).
  BOOL load(const LanguagePackSource& source, const CString& code, const CString& uiLanguage,
            const CString& uiCountry);
  void clear();

  // The text of key in section (the header when section is null): from the chosen pack,
  // else from English, else the part of key after its first "]" (when that is not its
  // first character), else key itself. Line breaks in key match "\n" in the pack, and
  // "\n" in the answer becomes a line break; "$NUM$"-style placeholders stay for the
  // caller to fill.
  void lookup(const CString::XCHAR* section, CString& out, const CString& key) const;

  // The header says "RightToLeftReadingOrder" "true" (in any case).
  bool isRightToLeft() const;

  // Offers "follow the Windows UI language" first (named by the user's locale when a
  // pack exists for it, else as English / United States), then every pack whose name
  // does not start with "_", with the names its header gives. Packs without a language
  // name are skipped.
  static void enumerate(const LanguagePackSource& source, const LocaleNames& user, LanguageEnumProc callback,
                        void* context);

  // The pack that code stands for (upper case), or empty when there is none.
  static CString resolve(const LanguagePackSource& source, const CString& code);

 private:
  KeyValueText primary_;
  KeyValueText fallback_;
};

}  // namespace quillora
