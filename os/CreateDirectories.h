// Makes a folder and every missing folder above it.
#pragma once

#include "os/FileSystem.h"
#include "os/Utf16.h"

namespace quillora::os {

// Makes the folder at path (trailing backslashes ignored), its missing parents first
// (the text before each last backslash). 1 when the folder is there afterwards; 0 when
// it is not: a part could not be examined or made, or a file stands in its place. error,
// when given, gets the OS error of the failure (0 on success).
int createDirectories(FileSystem& files, Utf16View path, OsError* error = nullptr);

}  // namespace quillora::os
