/*
 * Picks the path of the library to load. chooseLibraryPath measures the published text within its
 * field, splits it at the last backslash and checks name and folder separately; text that fails a
 * check falls through to the fixed name in the own folder.
 */
#include "launchers/args/LibraryPath.h"

namespace launcher {

namespace {

using quillora::os::Utf16Char;
using quillora::os::Utf16String;
using quillora::os::Utf16View;

char16_t lower(Utf16Char c) {
  const auto u = static_cast<char16_t>(c);
  return u >= u'A' && u <= u'Z' ? static_cast<char16_t>(u - u'A' + u'a') : u;
}

bool sameFolder(Utf16View a, Utf16View b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

LibraryChoice chooseLibraryPath(Utf16View ownFolder, const Utf16Char* published) {
  LibraryChoice choice;
  if (published) {
    size_t length = 0;
    while (length < kPublishedPathUnits && published[length]) ++length;
    const Utf16View text(published, length);
    const size_t slash = text.find_last_of(static_cast<Utf16Char>(u'\\'));
    // A length of kPublishedPathUnits means no terminator was found, so the text is refused. For
    // "C:\Q\x.dll" slash is 4: the name is "x.dll" and the folder, backslash included, "C:\Q\".
    if (length < kPublishedPathUnits && slash != Utf16View::npos && !ownFolder.empty()) {
      const Utf16View name = text.substr(slash + 1);
      // Another separator or a drive in the name would leave the folder after all.
      const bool plainName = !name.empty() && name.find(static_cast<Utf16Char>(u'/')) == Utf16View::npos &&
                             name.find(static_cast<Utf16Char>(u':')) == Utf16View::npos;
      // "." and ".." name folders, not files.
      if (plainName && name.find_first_not_of(static_cast<Utf16Char>(u'.')) != Utf16View::npos &&
          sameFolder(text.substr(0, slash + 1), ownFolder)) {
        choice.path.assign(text.begin(), text.end());
        choice.published = true;
        return choice;
      }
    }
  }
  choice.path.assign(ownFolder.begin(), ownFolder.end());
  // The array behind the literal includes its terminating null, which must not end up in the path.
  for (const char16_t c : u"Quillora.dll") {
    if (c) choice.path.push_back(static_cast<Utf16Char>(c));
  }
  return choice;
}

}  // namespace launcher
