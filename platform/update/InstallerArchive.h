// Writes the installer out of a downloaded installer archive.
#pragma once

#include <string_view>

#include "os/FileSystem.h"
#include "os/Utf16.h"

namespace quillora::update {

// Whether extractInstaller takes the entry stored under this name: ".exe" or ".msi"
// (case-sensitive) with a plain base name.
bool isInstallerEntry(std::string_view stored);

// The first entry whose name ends in ".exe" or ".msi" (case-sensitive) is written to
// folder (ending with a backslash) under its base name: the archive comes from outside,
// so the folders of the stored name are dropped, and a base name that is empty, starts
// with a dot or holds anything but printable ASCII without blanks is passed over.
// Returns the written path; empty when there is no such entry or anything fails (a
// partly written file is removed).
os::Utf16String extractInstaller(os::FileSystem& files, const os::Utf16String& folder, const os::Utf16String& archive);

}  // namespace quillora::update
