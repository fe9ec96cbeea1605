// The note background pictures' folder, "Quillora3\QuilloraBackground" in the user's
// documents, and the files the grid lists from it. Windows only.
#pragma once

#include <vector>

#include "classlib/CString.h"

namespace main {
namespace noteinfor {

// The folder (no trailing backslash), made with its parents when missing; empty when the
// documents folder is unknown.
CString backgroundFolder();

// The folder's files (not its folders), at most 12, in name order, as full paths. The
// order of names, not of the disk, so that the grid does not reshuffle between reloads.
std::vector<CString> listBackgrounds(const CString& folder);

enum class AddResult {
  kAdded,
  kNoSource,        // the chosen file does not exist
  kListed,          // a listed picture has that name
  kExistsUnlisted,  // a file of that name is in the folder, though not listed
  kCopyFailed       // the copy failed (a read-only or full folder, a locked file ...)
};

// Copies source into the folder under its own name, never over an existing file.
AddResult addBackground(const CString& source, const CString& folder, const std::vector<CString>& listed);

}  // namespace noteinfor
}  // namespace main
