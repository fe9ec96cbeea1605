// Stand-in for unpacking a note-database archive into the workspace until the backup
// window exists: it only checks that the archive can be opened. 0 or an error code.
#pragma once

#include "classlib/CString.h"

namespace main {

int32_t extractNoteDatabase(int* progress, const CString& archivePath, const CString& workspace);

}  // namespace main
