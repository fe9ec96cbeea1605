// The process's language texts: the chosen language pack with the English pack (EN_US)
// behind it, read from the "LANGUAGES" resources of one module. Texts are looked up by
// (section, key); any thread may look up while LoadLanguage swaps in new packs.
#pragma once

#include <windows.h>

#include "classlib/CString.h"
#include "platform/text/LanguageTable.h"

namespace platform_windows {

// The module whose resources hold the packs; null (the default) is the program's own.
// Takes effect at the next LoadLanguage or EnumLanguages.
void setLanguageModule(HMODULE module);

// Loads the pack of code ("KO_KR", or "KO" for the language's usual country; null or
// empty: the Windows UI language), with EN_US behind it. FALSE when no pack stands for
// the code: texts then come from English, or from the key.
BOOL LoadLanguage(const wchar_t* code);

// The text of key in section (null: the pack's header). Line breaks in key match "\n" in
// the pack; "\n" in the text becomes a line break. When no pack has the key: the part of
// key after its first "]" ("Title]Lock" gives "Lock"), else key itself. Placeholders
// such as "$NUM$" stay for the caller to fill.
void LookupText(const wchar_t* section, CString& out, const wchar_t* key);

// LookupText, then the host's word replacements (aliasText). The text every window shows.
CString GetText(const wchar_t* section, const wchar_t* key);

// The loaded pack reads right to left: its header's "RightToLeftReadingOrder" is "true".
bool isRightToLeftLanguage();

// callback(code, language, country, languageEng, countryEng, rightToLeft, context) once
// for "follow the Windows language" (empty code), then once per pack whose name does not
// start with "_"; a callback result of 0 stops.
using LanguageEnumProc = quillora::LanguageEnumProc;
void EnumLanguages(LanguageEnumProc callback, void* context);

}  // namespace platform_windows
