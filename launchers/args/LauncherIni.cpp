/*
 * Reads the branding file into plain values and applies its alias table to a text. The bytes are
 * first brought to UTF-8, then parsed as key and value text, from which the two single values and
 * the alias section are copied out. applyAliases needs only that result, and its outcome depends
 * on the order of the entries.
 */
#include "launchers/args/LauncherIni.h"

#include <string>
#include <string_view>

#include "classlib/CMemFile.h"
#include "classlib/CString.h"
#include "os/AnsiText.h"
#include "platform/text/KeyValueText.h"

namespace launcher {

namespace {

using quillora::os::Utf16String;

Utf16String textOf(const CString& text) { return Utf16String(text.GetString(), text.GetLength()); }

// Folds the text to upper case, so the word must be given in upper case.
bool equalsIgnoringAsciiCase(const Utf16String& text, const char16_t* word) {
  size_t i = 0;
  for (; word[i]; ++i) {
    if (i >= text.size()) return false;
    char16_t c = static_cast<char16_t>(text[i]);
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    if (c != word[i]) return false;
  }
  return i == text.size();
}

}  // namespace

LauncherIni parseLauncherIni(const uint8_t* bytes, size_t size) {
  LauncherIni ini;
  std::string utf8;
  // The size is tested first, so the three bytes can be read.
  if (size > 2 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
    utf8.assign(reinterpret_cast<const char*>(bytes), size);
  } else {
    utf8 = quillora::os::utf16ToUtf8(
        quillora::os::ansiToUtf16(std::string_view(reinterpret_cast<const char*>(bytes), size)));
  }
  CMemFile file(reinterpret_cast<const BYTE*>(utf8.data()), static_cast<UINT>(utf8.size()));
  quillora::KeyValueText text;
  if (!text.parse(&file)) return ini;

  const int home = text.findKey(CString("HOMEPAGE"));
  if (home >= 0) {
    // Tells a home page that is present but empty from an absent one.
    ini.hasHomePage = true;
    ini.homePage = textOf(text.getValue(home));
  }
  const int icon = text.findKey(CString("READER_ICON_IMAGE"));
  if (icon >= 0) ini.iconImage = textOf(text.getValue(icon));

  // The sections form a ring through the text object itself, so coming back to it ends the walk.
  for (const quillora::KeyValueSection* s = text.getNext(); s != &text; s = s->getNext()) {
    if (!equalsIgnoringAsciiCase(textOf(s->getName()), u"ALIAS")) continue;
    for (int i = 0; i < s->getCount(); ++i) {
      if (s->findKey(s->getKey(i)) != i) continue;  // the first occurrence wins
      ini.aliases.emplace_back(textOf(s->getKey(i)), textOf(s->getValue(i)));
    }
    // Only the first alias section counts; later ones are ignored.
    break;
  }
  return ini;
}

Utf16String applyAliases(Utf16String text, const LauncherIni& ini) {
  for (const auto& [key, value] : ini.aliases) {
    // An empty key would match without moving the search position, and the loop below would not
    // end.
    if (key.empty()) continue;
    Utf16String out;
    size_t from = 0;
    for (size_t at = text.find(key); at != Utf16String::npos; at = text.find(key, from)) {
      out.append(text, from, at - from);
      out += value;
      // Resumes behind the match in the old text: key "aa" in "aaa" is replaced once and the last
      // "a" is kept.
      from = at + key.size();
    }
    out.append(text, from, Utf16String::npos);
    text = std::move(out);
  }
  return text;
}

}  // namespace launcher
