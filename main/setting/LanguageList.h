// The language list of the General settings page, filled by EnumLanguages.
#pragma once

#include "classlib/CArray.h"
#include "classlib/CString.h"
#include "os/Types.h"

namespace main::setting {

struct LanguageListEntry {
  CString display;      // "language(country)" in the language itself
  CString code;         // the pack's code; empty for "follow the Windows language"
  CString languageEng;  // the language's English name
};

using LanguageList = CArray<LanguageListEntry>;

// EnumLanguages callback: appends one entry to the LanguageList that list points to and
// returns 1, so that the enumeration always goes on.
BOOL AddLanguageEntry(const wchar_t* code, const wchar_t* language, const wchar_t* country,
                      const wchar_t* languageEng, const wchar_t* countryEng, BOOL rightToLeft, void* list);

}  // namespace main::setting
