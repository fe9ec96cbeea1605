#pragma once
// CRC-16/X-25 of the sensor's packets: polynomial 0x1021 bit-reversed (0x8408), start
// 0xFFFF. The sender appends the register's complement low byte first; the receiver runs
// the register over packet and CRC and expects the good residue.
#include <cstddef>
#include <cstdint>

namespace qm8_hid_library {

constexpr uint16_t kCrcGoodResidue = 0xF0B8;

// The register over the bytes, without the final complement.
uint16_t Crc16Compute(const uint8_t* data, size_t length);

// Writes the CRC (complemented, low byte first) behind data[0..length) and returns
// length + 2; the buffer must hold two more bytes.
size_t Crc16Append(uint8_t* data, size_t length);

inline bool Crc16Good(const uint8_t* data, size_t length) { return Crc16Compute(data, length) == kCrcGoodResidue; }

}  // namespace qm8_hid_library
