/*
 * Decides from the text of the two paths alone, without touching the disk. The part before the
 * last separator must equal the temporary folder, and the name must carry the right start and end.
 */
#include "reader/rules/HandOverFile.h"

#include <cwctype>

namespace reader {

namespace {

// Makes both kinds of separator equal as well as both letter cases.
wchar_t folded(wchar_t ch) {
  if (ch == L'/') return L'\\';
  return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(ch)));
}

bool sameIgnoringCase(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (folded(a[i]) != folded(b[i])) return false;
  }
  return true;
}

bool isSeparator(wchar_t ch) { return ch == L'\\' || ch == L'/'; }

}  // namespace

bool isBoardHandOverFile(const std::wstring& fullPath, const std::wstring& tempFolder) {
  const size_t slash = fullPath.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return false;
  const std::wstring name = fullPath.substr(slash + 1);
  std::wstring folder = tempFolder;
  while (!folder.empty() && isSeparator(folder.back())) folder.pop_back();
  // The whole parent is compared, so a file in a subfolder fails; an empty folder never matches.
  if (folder.empty() || !sameIgnoringCase(fullPath.substr(0, slash), folder)) return false;
  static const std::wstring kPrefix = L"~bqx";
  static const std::wstring kSuffix = L".tmp";
  // The prefix and the suffix may not share characters.
  if (name.size() < kPrefix.size() + kSuffix.size()) return false;
  // The shortest accepted name has eight characters, "~bqx.tmp".
  return sameIgnoringCase(name.substr(0, kPrefix.size()), kPrefix) &&
         sameIgnoringCase(name.substr(name.size() - kSuffix.size()), kSuffix);
}

}  // namespace reader
