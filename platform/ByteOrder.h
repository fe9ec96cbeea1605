// Big-endian fields of stored and exchanged records, read and written in place.
// Floats travel as their IEEE single bit pattern. None of these checks bounds: the record
// owner sizes the buffer before writing and reads through BytesReader.
#pragma once

#include <cstdint>
#include <cstring>

namespace quillora {

inline uint16_t getUInt16BE(const uint8_t* data, int32_t offset) {
  const uint8_t* p = data + offset;
  return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

// The 32-bit fields go through one load or store and a byte swap where the compiler has
// one: written byte by byte, a record's points cost four stores each.
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
inline uint32_t getUInt32BE(const uint8_t* data, int32_t offset) {
  uint32_t bits;
  std::memcpy(&bits, data + offset, sizeof bits);
  return __builtin_bswap32(bits);
}
inline void putUInt32BE(uint8_t* data, int32_t offset, uint32_t value) {
  const uint32_t bits = __builtin_bswap32(value);
  std::memcpy(data + offset, &bits, sizeof bits);
}
#else
inline uint32_t getUInt32BE(const uint8_t* data, int32_t offset) {
  const uint8_t* p = data + offset;
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}
inline void putUInt32BE(uint8_t* data, int32_t offset, uint32_t value) {
  uint8_t* p = data + offset;
  p[0] = static_cast<uint8_t>(value >> 24);
  p[1] = static_cast<uint8_t>(value >> 16);
  p[2] = static_cast<uint8_t>(value >> 8);
  p[3] = static_cast<uint8_t>(value);
}
#endif

inline int32_t getInt32BE(const uint8_t* data, int32_t offset) {
  return static_cast<int32_t>(getUInt32BE(data, offset));
}

// The high 32-bit word comes first.
inline int64_t getInt64BE(const uint8_t* data, int32_t offset) {
  const uint64_t high = getUInt32BE(data, offset);
  const uint64_t low = getUInt32BE(data, offset + 4);
  return static_cast<int64_t>(high << 32 | low);
}

inline float getFloatBE(const uint8_t* data, int32_t offset) {
  const uint32_t bits = getUInt32BE(data, offset);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

inline void putUInt16BE(uint8_t* data, int32_t offset, uint16_t value) {
  uint8_t* p = data + offset;
  p[0] = static_cast<uint8_t>(value >> 8);
  p[1] = static_cast<uint8_t>(value);
}

inline void putInt64BE(uint8_t* data, int32_t offset, int64_t value) {
  const uint64_t bits = static_cast<uint64_t>(value);
  putUInt32BE(data, offset, static_cast<uint32_t>(bits >> 32));
  putUInt32BE(data, offset + 4, static_cast<uint32_t>(bits));
}

inline void putFloatBE(uint8_t* data, int32_t offset, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  putUInt32BE(data, offset, bits);
}

}  // namespace quillora
