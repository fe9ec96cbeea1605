/*
 * Computes the packet CRC byte by byte from a table built at compile time, and appends it
 * inverted, low byte first.
 */
#include "devicelib/wire/Crc16.h"

#include <array>

namespace qm8_hid_library {
namespace {

constexpr std::array<uint16_t, 256> makeTable() {
  std::array<uint16_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    uint16_t r = static_cast<uint16_t>(i);
    // Shifts the low bit out first, matching the right shift in Crc16Compute.
    for (int bit = 0; bit < 8; ++bit) r = static_cast<uint16_t>((r & 1) ? (r >> 1) ^ 0x8408 : r >> 1);
    table[i] = r;
  }
  return table;
}

constexpr std::array<uint16_t, 256> kTable = makeTable();

}  // namespace

uint16_t Crc16Compute(const uint8_t* data, size_t length) {
  uint16_t r = 0xFFFF;
  for (size_t i = 0; i < length; ++i) r = static_cast<uint16_t>((r >> 8) ^ kTable[(r ^ data[i]) & 0xFF]);
  return r;
}

// The buffer needs two spare bytes behind length; the new total is returned.
size_t Crc16Append(uint8_t* data, size_t length) {
  const uint16_t crc = static_cast<uint16_t>(Crc16Compute(data, length) ^ 0xFFFF);
  data[length] = static_cast<uint8_t>(crc & 0xFF);
  data[length + 1] = static_cast<uint8_t>(crc >> 8);
  return length + 2;
}

}  // namespace qm8_hid_library
