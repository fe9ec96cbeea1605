// The reader launcher's branding file "Quillora.ini": the home page, the reader icon and
// the alias table. Outside input: built natively and fuzzed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "os/Utf16.h"

namespace launcher {

struct LauncherIni {
  bool hasHomePage = false;
  quillora::os::Utf16String homePage;
  quillora::os::Utf16String iconImage;  // the value as written; empty when absent or empty
  // Key and value; one entry per key, the first occurrence in the file.
  std::vector<std::pair<quillora::os::Utf16String, quillora::os::Utf16String>> aliases;
};

// The file's bytes: UTF-8 after a byte-order mark (EF BB BF), else the ANSI code page.
// A text the reader refuses gives the defaults.
LauncherIni parseLauncherIni(const uint8_t* bytes, size_t size);

// Every occurrence of each alias key replaced by its value: exact case, left to right,
// not overlapping, the inserted text not scanned again for that key. The aliases apply
// one after the other in file order, each to the result of the ones before.
quillora::os::Utf16String applyAliases(quillora::os::Utf16String text, const LauncherIni& ini);

}  // namespace launcher
