// Makes a folder and the missing folders above it (trailing backslashes ignored).
#pragma once

#include "classlib/CString.h"

namespace main {

// 1 when the folder is there afterwards, 0 when it is not: a part could not be examined
// or made, or a file stands in the way.
int createDirectories(const CString& path);

}  // namespace main
