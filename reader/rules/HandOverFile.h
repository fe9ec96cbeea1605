// The file the board hands the reader (a remote upload passed on as a temporary copy):
// the only file the reader deletes when it closes, and never a recent file. A user's own
// "notes.tmp" is neither.
#pragma once

#include <string>

namespace reader {

// fullPath and tempFolder in their full forms (the temporary folder with or without its
// trailing separator): true when the file lies directly in the temporary folder and its
// name begins "~BQx" and ends ".tmp", letter case ignored.
bool isBoardHandOverFile(const std::wstring& fullPath, const std::wstring& tempFolder);

}  // namespace reader
