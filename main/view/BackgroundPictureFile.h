// A picture file for a note's background page: read with GDI+ into 32-bit ARGB. GDI+ must
// be running. UI thread.
#pragma once

#include "platform/JObject.h"
#include "platform/bitmap/wBitmap32.h"

namespace main {
namespace view {

// Whether the board may open the picture file at all: only a full path on a local drive.
// A network path (UNC, a mapped network drive) is refused and traced before any open:
// opening it would make Windows sign in to the server it names.
bool backgroundPathAllowed(const wchar_t* path);

// The drive-type question of backgroundPathAllowed (GetDriveTypeW's DRIVE_REMOTE unless a
// test puts its own; null puts the system's back).
void setDriveIsRemote(bool (*driveIsRemote)(wchar_t letter));

// Null (traced) when the path is not allowed, the file cannot be read or locked, or when the picture is empty or
// outside the note's picture limits: it could not be stored, and a forged size must not
// make the board allocate for it.
quillora::Ptr<quillora::bitmap::wBitmap32> readBackgroundPicture(const wchar_t* path);

}  // namespace view
}  // namespace main
