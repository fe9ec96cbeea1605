// The names of the backup and restore window: the file name offered for a new backup,
// the one ending every backup carries, the file dialogs' filter, and which chosen paths
// the window refuses. Portable, no state.
#pragma once

#include <cstdint>

#include "classlib/CString.h"

namespace main {
namespace dialogs {

// A local date and time as the clock gives it.
struct LocalTime {
  int32_t year, month, day, hour, minute, second;
};

// "YYYY-MM-DD hh.mm.ss" and the extension (which carries its dot).
CString defaultBackupName(const LocalTime& now, const CString& extension);

// The path with exactly one ending "." + defaultExt (given without its dot): an ending
// of that text in any case is cut off first, any other ending stays.
CString withBackupExtension(const CString& path, const CString& defaultExt);

// The file dialogs' filter: "<name> database (*<ext>)|*<ext>||".
CString backupFilter(const CString& name, const CString& extension);

enum class PathRefusal : int32_t {
  kNone,
  kInsideNoteFolders,  // in doc_edit, doc_brief or extract of the note folder
  kTooLong,            // longer than the system's path limit
};

// Whether the window refuses the path as a backup target or a restore source. A backup
// into the note folders would pack itself or be deleted with the notes; a restore from
// them would empty its own source before reading it. noteFolder has no trailing
// backslash; paths compare ignoring case and with "/" taken for "\".
PathRefusal refusePath(const CString& path, const CString& noteFolder);

// The system's path limit in UTF-16 units, its terminating zero excluded.
constexpr int32_t kMaxPathLength = 259;

}  // namespace dialogs
}  // namespace main
