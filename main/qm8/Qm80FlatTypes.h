// The device library's plain interface as the binding names it: the library's own C
// header, whose layout both sides share, with the binding's names for its records.
#pragma once

#include <cstdint>

#include "devicelib/exports/rules/Qm80Flat.h"

namespace qm8 {

using Qm8DeviceInfo = ::Qm80DeviceInfo;
using Qm80DevicePacket = ::Qm80DevicePacketRecord;
using ::CameraMode;
using ::Qm80DeviceCallbacks;
using ::Qm80GestureRecord;
using ::Qm80RangeF;
using ::Qm80RangeI;
using ::Qm80TouchPoint;
using ::Qm80TouchPointList;
using ::Qm80VersionRecord;
using ::TouchCoordinate;

// What the binding relies on when it hands the table over and reads the records.
static_assert(sizeof(Qm8DeviceInfo) == 528, "the device record is packed, the same in both builds");
static_assert(sizeof(Qm80TouchPointList) == 2 + sizeof(void*), "count, then the pointer, packed");
static_assert(sizeof(Qm80GestureRecord) == 130, "the gesture record is packed");
static_assert(sizeof(Qm80VersionRecord) == 27, "the version record is packed");
static_assert(sizeof(Qm80DeviceCallbacks) == 17 * sizeof(void*), "one pointer-sized slot per entry");
#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(Qm80DeviceCallbacks) == 68, "the 32-bit table is 68 bytes");
static_assert(sizeof(Qm80TouchPointList) == 6, "the 32-bit list is 6 bytes");
#endif

}  // namespace qm8
