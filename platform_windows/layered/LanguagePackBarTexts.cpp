/*
 * Widens section and key through CString and asks the process's loaded language pack on each call,
 * so existing objects follow a later LoadLanguage.
 */
#include "platform_windows/layered/LanguagePackBarTexts.h"

#include "classlib/CString.h"
#include "platform_windows/text/LanguageText.h"

namespace platform_windows {

quillora::os::Utf16String LanguagePackBarTexts::text(const char* section, const char* key) {
  const CString wideSection(section);
  const CString wideKey(key);
  return GetText(wideSection.GetString(), wideKey.GetString()).str();
}

bool LanguagePackBarTexts::rightToLeft() { return isRightToLeftLanguage(); }

}  // namespace platform_windows
