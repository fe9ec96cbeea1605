/*
 * Judges a path by its first three characters, then lets the caller's driveIsRemote decide about
 * the drive letter.
 */
#include "os/LocalDrivePath.h"

namespace quillora::os {

namespace {

bool isSeparator(Utf16Char c) { return c == '\\' || c == '/'; }
bool isLetter(Utf16Char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

bool isLocalDrivePath(Utf16View path, const std::function<bool(Utf16Char letter)>& driveIsRemote) {
  // The size test comes first, so "C:" is refused before path[2] is read.
  if (path.size() < 3 || !isLetter(path[0]) || path[1] != ':' || !isSeparator(path[2])) return false;
  return !driveIsRemote(path[0]);
}

}  // namespace quillora::os
