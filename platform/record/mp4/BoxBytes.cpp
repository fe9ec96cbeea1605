/*
 * Appends big-endian fields to one byte vector, wider values splitting into narrower ones with the
 * high part first. Opening a box writes a zero size and the type; close puts the real size over
 * that zero, so the offset from open must be kept until the contents are complete.
 */
#include "platform/record/mp4/BoxBytes.h"

namespace quillora::mp4 {

void BoxBytes::u16(uint16_t v) {
  u8(static_cast<uint8_t>(v >> 8));
  u8(static_cast<uint8_t>(v));
}

void BoxBytes::u24(uint32_t v) {
  u8(static_cast<uint8_t>(v >> 16));
  u16(static_cast<uint16_t>(v));
}

void BoxBytes::u32(uint32_t v) {
  u16(static_cast<uint16_t>(v >> 16));
  u16(static_cast<uint16_t>(v));
}

void BoxBytes::u64(uint64_t v) {
  u32(static_cast<uint32_t>(v >> 32));
  u32(static_cast<uint32_t>(v));
}

void BoxBytes::fourcc(const char* code) {
  for (int i = 0; i < 4; ++i) u8(static_cast<uint8_t>(code[i]));
}

size_t BoxBytes::open(const char* type) {
  const size_t at = bytes_.size();
  u32(0);
  fourcc(type);
  return at;
}

size_t BoxBytes::openFull(const char* type, uint8_t version, uint32_t flags) {
  const size_t at = open(type);
  u8(version);
  u24(flags);
  return at;
}

// The size includes the 8 header bytes: a box opened at 100 and closed at 120 gets 20.
void BoxBytes::close(size_t box) { patch32(box, static_cast<uint32_t>(bytes_.size() - box)); }

void BoxBytes::patch32(size_t offset, uint32_t v) {
  bytes_[offset] = static_cast<uint8_t>(v >> 24);
  bytes_[offset + 1] = static_cast<uint8_t>(v >> 16);
  bytes_[offset + 2] = static_cast<uint8_t>(v >> 8);
  bytes_[offset + 3] = static_cast<uint8_t>(v);
}

}  // namespace quillora::mp4
