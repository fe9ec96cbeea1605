/*
 * Climbs by recursion from the wanted folder to the nearest one that exists, then makes the
 * missing ones on the way back down. The first error ends the whole run.
 */
#include "os/CreateDirectories.h"

namespace quillora::os {

namespace {

OsError makeAll(FileSystem& files, Utf16View path) {
  while (!path.empty() && path.back() == '\\') path.remove_suffix(1);
  PathKind kind;
  if (const OsError error = files.kindOf(path, kind)) return error;
  if (kind == PathKind::folder) return 0;
  if (kind == PathKind::file) return kErrorAlreadyExists;
  const size_t slash = path.find_last_of('\\');
  // A path without a backslash, or with only a leading one, has no parent to make: a\b\c recurses
  // into a\b, then into a.
  if (slash != Utf16View::npos && slash > 0) {
    if (const OsError error = makeAll(files, path.substr(0, slash))) return error;
  }
  const OsError error = files.makeFolder(path);
  if (error != kErrorAlreadyExists) return error;
  // Made by someone else meanwhile, or a file of that name.
  if (files.kindOf(path, kind) == 0 && kind == PathKind::folder) return 0;
  return error;
}

}  // namespace

int createDirectories(FileSystem& files, Utf16View path, OsError* error) {
  const OsError result = makeAll(files, path);
  if (error) *error = result;
  return result == 0 ? 1 : 0;
}

}  // namespace quillora::os
