#pragma once
// The real port: hid.dll's functions taken at run time, SetupAPI enumeration and
// overlapped file I/O.
#include <memory>

#include "devicelib/hid/HidPort.h"

namespace qm8_hid_library {

// The process's one table, filled at the first call (never inside DllMain).
HidPort& WindowsHidPort();

// A port over a given hid.dll table, for a test that leaves functions out; the real
// table's entries are used except those whose bit in `missing` (1 << HidFunction) is set.
std::unique_ptr<HidPort> MakeWindowsHidPortWithout(uint32_t missing);

}  // namespace qm8_hid_library
