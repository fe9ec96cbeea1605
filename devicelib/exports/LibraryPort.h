#pragma once
// The HID port the library works on: the real one in the product, simulated sensors in
// the test build. Made at the first use, never inside DllMain.
#include "devicelib/hid/HidPort.h"

namespace qm8_hid_library {

HidPort& LibraryPort();

}  // namespace qm8_hid_library
