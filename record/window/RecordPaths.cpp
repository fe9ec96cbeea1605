/*
 * Derives two strings from a recording's output path, the AVI file name and the saved notice, by
 * text work alone without touching the disk.
 */
#include "record/window/RecordPaths.h"

#include <cwctype>

namespace quillora::record {

namespace {

// compare shortens the range at the end of the text, so a cut-off marker such as "$PAT" is simply
// unequal. It throws only if i is beyond the size, which the caller's loop prevents.
bool at(const std::wstring& text, size_t i, const wchar_t* word, size_t n) { return text.compare(i, n, word) == 0; }

}  // namespace

std::wstring aviPathFor(const std::wstring& path) {
  static const wchar_t kMp4[] = L".mp4";
  const size_t n = 4;
  const size_t name = path.find_last_of(L"\\/");
  const size_t nameStart = name == std::wstring::npos ? 0 : name + 1;
  // Keeps size() - n from wrapping below zero and the four characters inside the file name. For
  // "C:\v\a.MP4" nameStart is 5 and the size 10, so 10 >= 9 and the result is "C:\v\a.avi".
  if (path.size() >= nameStart + n) {
    bool same = true;
    for (size_t i = 0; i < n; ++i) same = same && std::towlower(path[path.size() - n + i]) == kMp4[i];
    if (same) return path.substr(0, path.size() - n) + L".avi";
  }
  return path + L".avi";
}

std::wstring savedNoticeText(const std::wstring& pattern, const std::wstring& path) {
  const size_t slash = path.rfind(L'\\');
  const std::wstring folder = slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
  const std::wstring file = slash == std::wstring::npos ? path : path.substr(slash + 1);
  // One pass over the pattern: a folder or file name holding "$FILENAME$" stays as it is.
  std::wstring text;
  for (size_t i = 0; i < pattern.size();) {
    if (at(pattern, i, L"$PATH$", 6)) {
      text += path;
      i += 6;
    } else if (at(pattern, i, L"$FOLDER$", 8)) {
      text += folder;
      i += 8;
    } else if (at(pattern, i, L"$FILENAME$", 10)) {
      text += file;
      i += 10;
    } else {
      // Text that starts no marker is copied one character at a time, so an unknown "$X$" comes
      // out unchanged.
      text += pattern[i++];
    }
  }
  return text;
}

}  // namespace quillora::record
