#pragma once
// The information record of one matching HID interface, handed upward.
#include <cstdint>

namespace qm8_hid_library {

constexpr int kDevicePathMax = 511;

#pragma pack(push, 1)
struct Qm8DeviceInfo {
  char path[kDevicePathMax + 1];
  uint16_t vid;
  uint16_t pid;
  int32_t interfaceNumber;
  int32_t index;
  uint16_t usagePage;
  uint16_t usage;
};
#pragma pack(pop)

static_assert(sizeof(Qm8DeviceInfo) == 528, "Qm8DeviceInfo is packed, the same in 32 and 64 bits");

}  // namespace qm8_hid_library
