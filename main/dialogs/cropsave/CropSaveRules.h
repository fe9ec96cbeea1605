// The crop saver's rules: the name it proposes, the ending a chosen name gets, the folder
// it remembers, and the save itself, which never leaves a part of a picture in the place
// of a file. Portable, no state.
#pragma once

#include <cstdint>
#include <vector>

#include "classlib/CString.h"
#include "main/dialogs/notedatabase/BackupNaming.h"
#include "os/FileSystem.h"

namespace main {
namespace dialogs {

// "Crop YYYY-MM-DD hh.mm.ss.png".
CString defaultCropName(const LocalTime& now);

// The remembered folder (ending in its backslash, or empty) with the default name behind it.
CString proposedCropPath(const CString& folder, const LocalTime& now);

// The save dialog's filter, "|" where the dialog wants its NULs.
CString cropFilter();

// The path with ".png" added when its file name has no ending at all; any other ending
// is the user's choice and stays.
CString withPngExtension(const CString& path);

// The folder to remember from a chosen path: up to and including its last backslash
// ("/" counts as one), when that comes after the first character; else empty.
CString folderOfChoice(const CString& path);

// Writes the picture beside path and puts it in path's place only once whole, so that a
// failed save leaves an existing file as it was. Refused: an empty picture, an empty
// path or one longer than the system's path limit (kErrorGeneral).
quillora::os::OsError saveCropFile(quillora::os::FileSystem& files, const CString& path,
                                   const std::vector<uint8_t>& picture);

}  // namespace dialogs
}  // namespace main
