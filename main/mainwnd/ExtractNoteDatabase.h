// Restores the note database in the workspace from an archive made by a backup (see
// quillora::zip::extractNoteDatabase), the old notes first kept in a backup at keepOldAs
// when it is not empty; traces a failure. 0 or the error code the user's notice shows.
#pragma once

#include <atomic>
#include <cstdint>

#include "classlib/CString.h"

namespace main {

int32_t extractNoteDatabase(std::atomic<int32_t>* progress, const CString& archivePath, const CString& workspace,
                            const CString& keepOldAs = CString());

}  // namespace main
