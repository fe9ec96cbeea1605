/*
 * Puts fields into a borrowed buffer at positions the caller names. Each put first passes fits(),
 * and a refused one leaves both the buffer and position_ as they were. ok_ and sequential_ start
 * true and are only ever cleared, so one check after the last put covers the whole record.
 */
#include "platform/BytesWriter.h"

#include <cstring>

#include "platform/ByteOrder.h"

namespace quillora {

BytesWriter::BytesWriter(uint8_t* data, int32_t capacity)
    : data_(data), capacity_(capacity > 0 ? capacity : 0) {}

BytesWriter::BytesWriter(Bytes& bytes) : BytesWriter(bytes.data(), bytes.size()) {}

bool BytesWriter::fits(int32_t pos, int32_t count) {
  // Compared before the range test, while position_ still marks the end of the last accepted put.
  if (pos != position_) sequential_ = false;
  // Subtractions only: pos and count come from callers' arithmetic and may be anything.
  if (pos >= 0 && pos <= capacity_ && count >= 0 && capacity_ - pos >= count) return true;
  ok_ = false;
  return false;
}

void BytesWriter::putInt8(int32_t pos, uint8_t value) {
  if (!fits(pos, 1)) return;
  data_[pos] = value;
  position_ = pos + 1;
}

void BytesWriter::putInt16(int32_t pos, uint16_t value) {
  if (!fits(pos, 2)) return;
  putUInt16BE(data_, pos, value);
  position_ = pos + 2;
}

void BytesWriter::putInt32(int32_t pos, int32_t value) {
  if (!fits(pos, 4)) return;
  putUInt32BE(data_, pos, static_cast<uint32_t>(value));
  position_ = pos + 4;
}

void BytesWriter::putInt64(int32_t pos, int64_t value) {
  if (!fits(pos, 8)) return;
  putInt64BE(data_, pos, value);
  position_ = pos + 8;
}

void BytesWriter::putFloat(int32_t pos, float value) {
  if (!fits(pos, 4)) return;
  putFloatBE(data_, pos, value);
  position_ = pos + 4;
}

void BytesWriter::putBytes(int32_t pos, const uint8_t* src, int32_t count) {
  if (!fits(pos, count)) return;
  if (count > 0) std::memcpy(data_ + pos, src, count);
  position_ = pos + count;
}

uint8_t* BytesWriter::span(int32_t pos, int32_t count) {
  if (!fits(pos, count)) return nullptr;
  // complete() counts these bytes as written from here on, so the caller must fill all of them.
  position_ = pos + count;
  return data_ + pos;
}

}  // namespace quillora
