// The texts the record window makes from the output path.
#pragma once

#include <string>

namespace quillora::record {

// The AVI writer's path: a final ".mp4" extension (any case) becomes ".avi"; a path
// without one gets ".avi" appended. Folders named like "x.mp4s" stay as they are.
std::wstring aviPathFor(const std::wstring& path);

// The saved-notice: every "$PATH$" becomes the whole path, every "$FOLDER$" the path up
// to its last backslash (empty without one) and every "$FILENAME$" the rest (the whole
// path without a backslash).
std::wstring savedNoticeText(const std::wstring& pattern, const std::wstring& path);

}  // namespace quillora::record
