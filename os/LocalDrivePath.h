// Paths the board opens on another program's word (a record, a profile value) must not
// reach a server: opening "\\server\share\x.png", or a file on a mapped network drive,
// makes Windows sign in to that server with the user's credentials before a byte is read.
#pragma once

#include <functional>

#include "os/Utf16.h"

namespace quillora::os {

// True only for a full path on a drive ("X:\..." or "X:/...") that driveIsRemote does not
// call a network drive. A UNC path ("\\server\share", "//server/share"), a device or
// "\\?\" path, a relative path and a drive-relative one ("X:name", resolved against a
// current folder that may itself lie on a share) are refused without asking.
bool isLocalDrivePath(Utf16View path, const std::function<bool(Utf16Char letter)>& driveIsRemote);

}  // namespace quillora::os
