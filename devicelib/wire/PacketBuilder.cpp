/*
 * Turns a query type and a part into a ready packet: the type picks the length, the part fills the
 * top bits of the word, and the CRC closes the packet. A refused request returns before anything
 * is written to the buffer.
 */
#include "devicelib/wire/PacketBuilder.h"

#include <cstring>

#include "devicelib/wire/Crc16.h"

namespace qm8_hid_library {

uint16_t PartCode(Part part) {
  switch (part) {
    case Part::MainModule:
      return 0x1000;
    case Part::Camera1:
      return 0x2000;
    case Part::Camera2:
      return 0x4000;
    case Part::Camera1_1:
      return 0xA000;
    case Part::Camera2_1:
      return 0xC000;
  }
  return 0;
}

size_t BuildQuery(uint16_t type, Part part, uint8_t* out, size_t capacity) {
  size_t length = 0;
  if (type == kTypeFirmwareKind)
    length = kFirmwareKindQueryBytes;
  else if (type == kTypeShortVersion)
    length = kShortVersionQueryBytes;
  else if (type == kTypeVersion)
    length = kVersionRequestBytes;
  if (length == 0 || out == nullptr || capacity < length) return 0;
  std::memset(out, 0, length);
  // Camera1 with type 0x104 gives 0x2000 | 0x104 = 0x2104, stored as 04 21.
  const uint16_t word = static_cast<uint16_t>(PartCode(part) | type);
  out[0] = static_cast<uint8_t>(word & 0xFF);
  out[1] = static_cast<uint8_t>(word >> 8);
  // The tick of host-built packets is 0, and the body is all zero.
  return Crc16Append(out, length - 2);
}

}  // namespace qm8_hid_library
