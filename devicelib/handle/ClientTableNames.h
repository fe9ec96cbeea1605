#pragma once
// Which names a device's client table uses: the plain ones for the primary sensor model,
// else the plain name, "@" and the device path, with every "\" as "%" (object names may
// not hold a "\").
#include <cstdint>
#include <functional>
#include <string>

namespace qm8_hid_library {

struct SensorId {
  uint16_t vid;
  uint16_t pid;
  int32_t interfaceNumber;
};

// The search order of the primary test.
extern const SensorId kPrimarySearchOrder[7];

// The first id of the search order with a present device; false when none is present.
// count(id) gives the number of present devices with that id.
bool FindPrimaryId(const std::function<int(const SensorId&)>& count, SensorId& primary);

std::string ClientObjectName(const char* base, const std::string& devicePath, bool primary);

}  // namespace qm8_hid_library
