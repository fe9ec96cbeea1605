#pragma once
// The HID port the library works on: the real one in the product, simulated sensors in
// the test build. Made at the first use, never inside DllMain. The same holds for the
// display monitors the devices map their coordinates onto.
#include "devicelib/client/CMultimonSupport.h"
#include "devicelib/hid/HidPort.h"

namespace qm8_hid_library {

HidPort& LibraryPort();
CMultimonSupport::IMonitorSource& LibraryMonitors();

}  // namespace qm8_hid_library
