// The sensor ids the binding tries when it opens the first sensor, in order. The device
// library keeps its own primary-model order (devicelib/handle/ClientTableNames.h: 0xFF02,
// no 0x3600) and the sensor report scans another list (main/qm8_report/HidScan.cpp:
// 0x3300, 0x3440); the three lists differ on purpose and are not merged.
#pragma once

#include <cstdint>

namespace qm8 {

struct SensorId {
  uint16_t vid;
  uint16_t pid;
};

constexpr SensorId kOpenFirstDeviceOrder[] = {{0xFFFF, 0x0000}, {0x2200, 0x3000}, {0x2200, 0x3100},
                                              {0x2200, 0x3200}, {0x2200, 0x3500}, {0x2200, 0x3900},
                                              {0x2200, 0x3600}};

}  // namespace qm8
