// The version a Windows program or library carries in its own bytes: the fixed file
// version of its version resource (VS_VERSIONINFO). The bytes come from outside (a
// download); every offset is checked against them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quillora::update {

struct ProgramVersion {
  uint16_t parts[4] = {};  // a.b.c.d
  // The build, as the update service counts builds: the version's last part.
  int32_t build() const { return parts[3]; }
};

// True when data is a PE image (32- or 64-bit) whose resources hold a version resource
// with a fixed file version; version is then that version.
bool readProgramVersion(const uint8_t* data, size_t size, ProgramVersion& version);

}  // namespace quillora::update
