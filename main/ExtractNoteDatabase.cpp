/*
 * Unpacks nothing: a path that names an existing non-directory sets progress to 100 and gives 0,
 * otherwise 2 with progress untouched.
 */
#include "main/ExtractNoteDatabase.h"

#include <windows.h>

namespace main {

int32_t extractNoteDatabase(int* progress, const CString& archivePath, const CString&) {
  const DWORD attributes = GetFileAttributesW(archivePath.GetString());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return 2;
  if (progress) *progress = 100;
  return 0;
}

}  // namespace main
