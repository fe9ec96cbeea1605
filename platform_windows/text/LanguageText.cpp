/*
 * Keeps one language table for the process behind a mutex and answers text lookups from it.
 * LoadLanguage builds a new table without the lock and swaps it in, so lookups wait only for the
 * swap and not for the parsing. The module handle shares the mutex but is read only when packs are
 * loaded or listed.
 */
#include "platform_windows/text/LanguageText.h"

#include <memory>
#include <utility>

#include "os/Mutex.h"
#include "platform_windows/text/AliasText.h"
#include "platform_windows/text/ResourceLanguagePacks.h"

namespace platform_windows {

namespace {

struct LanguageState {
  quillora::os::Mutex mutex;  // guards both fields
  HMODULE module = nullptr;   // not owned
  std::unique_ptr<quillora::LanguageTable> table = std::make_unique<quillora::LanguageTable>();
};

LanguageState& state() {
  static LanguageState instance;
  return instance;
}

// Returns a copy of the handle, so the lock is not held while resources are read.
HMODULE packModule() {
  quillora::os::MutexLock lock(state().mutex);
  return state().module;
}

// Gives an empty text when Windows has no value or it does not fit in 128 units with its null.
CString localeInfo(LCID locale, LCTYPE type) {
  wchar_t buffer[128];
  return GetLocaleInfoW(locale, type, buffer, ARRAYSIZE(buffer)) > 0 ? CString(buffer) : CString();
}

}  // namespace

void setLanguageModule(HMODULE module) {
  quillora::os::MutexLock lock(state().mutex);
  state().module = module;
}

BOOL LoadLanguage(const wchar_t* code) {
  const ResourceLanguagePacks packs(packModule());
  const LCID ui = MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT);
  auto table = std::make_unique<quillora::LanguageTable>();
  // The ISO names of the UI language, such as "ko" and "KR", are what the table falls back on when
  // code is null or empty.
  const BOOL found = table->load(packs, CString(code), localeInfo(ui, LOCALE_SISO639LANGNAME),
                                 localeInfo(ui, LOCALE_SISO3166CTRYNAME));
  {
    quillora::os::MutexLock lock(state().mutex);
    // Swapped in even when found is FALSE, so an unknown code replaces the previous language
    // instead of leaving it in use.
    state().table.swap(table);
  }
  return found;  // the previous tables are freed on return, outside the lock
}

void LookupText(const wchar_t* section, CString& out, const wchar_t* key) {
  quillora::os::MutexLock lock(state().mutex);
  state().table->lookup(section, out, CString(key));
}

CString GetText(const wchar_t* section, const wchar_t* key) {
  CString text;
  LookupText(section, text, key);
  // LookupText has released the mutex by now, so the hook may itself look up texts without a
  // deadlock.
  return aliasText(text);
}

bool isRightToLeftLanguage() {
  quillora::os::MutexLock lock(state().mutex);
  return state().table->isRightToLeft();
}

void EnumLanguages(LanguageEnumProc callback, void* context) {
  const LCID user = GetUserDefaultLCID();
  quillora::LocaleNames names;
  names.nativeLanguage = localeInfo(user, LOCALE_SNATIVELANGNAME);
  names.nativeCountry = localeInfo(user, LOCALE_SNATIVECTRYNAME);
  names.englishLanguage = localeInfo(user, LOCALE_SENGLANGUAGE);
  names.englishCountry = localeInfo(user, LOCALE_SENGCOUNTRY);
  names.isoLanguage = localeInfo(user, LOCALE_SISO639LANGNAME);
  names.isoCountry = localeInfo(user, LOCALE_SISO3166CTRYNAME);
  // No lock is held here, so the callback may call LoadLanguage or GetText.
  quillora::LanguageTable::enumerate(ResourceLanguagePacks(packModule()), names, callback, context);
}

}  // namespace platform_windows
