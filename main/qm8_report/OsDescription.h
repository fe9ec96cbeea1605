// The Windows version as one line of the report ("Microsoft Windows 7 Service Pack 1
// (build 7601), 64-bit"), from the version facts, which tests give directly.
#pragma once

#include <cstdint>

#include "classlib/CString.h"

namespace main::qm8_report {

// What GetVersionExW, GetNativeSystemInfo, GetSystemMetrics(SM_SERVERR2) and
// GetProductInfo tell.
struct VersionRecord {
  bool read = false;        // GetVersionExW succeeded
  uint32_t platformId = 2;  // VER_PLATFORM_WIN32_NT
  uint32_t major = 0;
  uint32_t minor = 0;
  uint32_t build = 0;
  CString servicePack;
  uint16_t suiteMask = 0;
  uint8_t productType = 1;    // VER_NT_WORKSTATION
  uint16_t architecture = 0;  // PROCESSOR_ARCHITECTURE_*: 0 x86, 6 Itanium, 9 x64
  int serverR2 = 0;
  uint32_t product = 0;  // GetProductInfo's edition
};

// Empty when the version could not be read.
CString osDescription(const VersionRecord& version);

// The edition's name ("Professional" for 48); other numbers in decimal.
CString editionName(uint32_t product);

}  // namespace main::qm8_report
