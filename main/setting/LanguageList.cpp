/*
 * Turns each enumerated language into an entry of the list passed through the untyped pointer,
 * which must really be a LanguageList.
 */
#include "main/setting/LanguageList.h"

namespace main::setting {

BOOL AddLanguageEntry(const wchar_t* code, const wchar_t* language, const wchar_t* country,
                      const wchar_t* languageEng, const wchar_t* countryEng, BOOL rightToLeft, void* list) {
  if (!list) return TRUE;
  LanguageListEntry entry;
  // A null name counts as empty, so the brackets remain: "Deutsch()".
  entry.display.Format(L"%s(%s)", language ? language : L"", country ? country : L"");
  entry.code = CString(code);
  entry.languageEng = CString(languageEng);
  static_cast<LanguageList*>(list)->Add(entry);
  return TRUE;
}

}  // namespace main::setting
