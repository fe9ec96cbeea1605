/*
 * Gives the product build its HID port and its monitor source from Windows itself.
 */
#include "devicelib/exports/LibraryPort.h"
#include "devicelib/hid/HidPortWin.h"

namespace qm8_hid_library {

HidPort& LibraryPort() { return WindowsHidPort(); }

CMultimonSupport::IMonitorSource& LibraryMonitors() { return CMultimonSupport::SystemMonitors(); }

}  // namespace qm8_hid_library
