#pragma once
// The packets the host sends that carry no text: the three queries. Their tick is 0 and
// they carry the queried part's code in bits 12..15 of the packet word.
#include <cstddef>
#include <cstdint>

namespace qm8_hid_library {

enum class Part : int { MainModule = 0, Camera1 = 1, Camera2 = 2, Camera1_1 = 3, Camera2_1 = 4 };

// 0x1000, 0x2000, 0x4000, 0xA000, 0xC000; 0 for any other value.
uint16_t PartCode(Part part);

constexpr uint16_t kTypeVersion = 0x000;
constexpr uint16_t kTypeFirmwareKind = 0x104;
constexpr uint16_t kTypeShortVersion = 0x105;

constexpr size_t kFirmwareKindQueryBytes = 8;  // word, tick, uint16 0, CRC
constexpr size_t kShortVersionQueryBytes = 8;
constexpr size_t kVersionRequestBytes = 35;  // word, tick, 29 zero bytes, CRC
constexpr size_t kQueryMaxBytes = kVersionRequestBytes;

// Builds the query of the given type (one of the three above) into out and returns its
// length with the CRC; 0 for any other type or a buffer that is too small.
size_t BuildQuery(uint16_t type, Part part, uint8_t* out, size_t capacity);

}  // namespace qm8_hid_library
