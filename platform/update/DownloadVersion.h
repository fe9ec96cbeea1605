// The build a downloaded update file carries inside its signed bytes. The signature
// covers the bytes only; a vendor-signed older file served under a newer name is told
// apart by what it holds.
#pragma once

#include <cstdint>

#include "os/FileSystem.h"
#include "os/Utf16.h"

namespace quillora::update {

// By the file's name: an installer program (".exe"), the build of its version resource;
// an installer archive (".zip"), that of the installer extractInstaller would take out
// of it; a patch archive (patch true), the build every program and library in it
// carries, all alike. 0 when there is none to read: no version resource, an installer
// package (".msi", whose version this reader does not know), a patch without programs
// or with programs of different builds, an unreadable file.
int32_t buildInside(os::FileSystem& files, const os::Utf16String& path, bool patch);

}  // namespace quillora::update
