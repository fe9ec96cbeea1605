// Whether the sensor's HID collections are installed: the five report values ("HID Mouse"
// ... "HID Digitizer") from the facts of every present HID interface, which the Windows
// side reads and tests give directly.
#pragma once

#include <cstdint>
#include <vector>

#include "main/qm8_report/SensorData.h"

namespace main::qm8_report {

// One HID interface as SetupAPI and hid.dll describe it.
struct HidInterfaceFacts {
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  uint16_t usagePage = 0;  // of the top-level collection
  uint16_t usage = 0;
  bool installStateRead = false;  // SPDRP_INSTALL_STATE of the owning device
  uint32_t installState = 0;
};

// Whether the ids are those of a sensor model.
bool isSensorId(uint16_t vendorId, uint16_t productId);

// Appends the five pairs in their fixed order, each "Not Found", "OK" or "NG"; of two
// interfaces of one kind the later one decides.
void appendHidPairs(const std::vector<HidInterfaceFacts>& interfaces, std::vector<_PairRSP>& pairs);

}  // namespace main::qm8_report
