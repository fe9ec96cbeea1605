#include "platform/BytesReader.h"

#include <cstring>

#include "platform/ByteOrder.h"
#include "platform/RecordError.h"

namespace quillora {

BytesReader::BytesReader(const uint8_t* data, int32_t size)
    : data_(data), size_(data && size > 0 ? size : 0) {}

BytesReader::BytesReader(const Bytes& bytes) : BytesReader(bytes.data(), bytes.size()) {}

bool BytesReader::has(int32_t n) const {
  // A subtraction, never position + n: n may come straight from the record.
  return ok() && n >= 0 && size_ - position_ >= n;
}

bool BytesReader::take(int32_t n) {
  if (has(n)) return true;
  fail();
  return false;
}

void BytesReader::fail() {
  if (ok()) failedAt_ = position_;
}

uint8_t BytesReader::readUInt8() {
  if (!take(1)) return 0;
  return data_[position_++];
}

uint16_t BytesReader::readUInt16() {
  if (!take(2)) return 0;
  const uint16_t value = getUInt16BE(data_, position_);
  position_ += 2;
  return value;
}

int32_t BytesReader::readInt32() {
  if (!take(4)) return 0;
  const int32_t value = getInt32BE(data_, position_);
  position_ += 4;
  return value;
}

int64_t BytesReader::readUInt48() {
  if (!take(6)) return 0;
  const int64_t value = int64_t{getUInt16BE(data_, position_)} << 32 |
                        int64_t{getUInt32BE(data_, position_ + 2)};
  position_ += 6;
  return value;
}

int64_t BytesReader::readInt64() {
  if (!take(8)) return 0;
  const int64_t value = getInt64BE(data_, position_);
  position_ += 8;
  return value;
}

float BytesReader::readFloat() {
  if (!take(4)) return 0.0f;
  const float value = getFloatBE(data_, position_);
  position_ += 4;
  return value;
}

bool BytesReader::readInto(uint8_t* out, int32_t n) {
  if (!take(n)) return false;
  if (n > 0) std::memcpy(out, data_ + position_, n);
  position_ += n;
  return true;
}

Bytes BytesReader::readBytes(int32_t n) {
  if (!take(n)) return Bytes();
  Bytes bytes(data_ + position_, n);
  position_ += n;
  return bytes;
}

const uint8_t* BytesReader::readSpan(int32_t n) {
  if (!take(n)) return nullptr;
  const uint8_t* span = data_ + position_;
  position_ += n;
  return span;
}

bool BytesReader::skip(int32_t n) {
  if (!take(n)) return false;
  position_ += n;
  return true;
}

bool BytesReader::checkCount(int64_t count, int32_t elementSize) {
  // Divide instead of multiplying: count comes from the record and may be huge.
  if (ok() && count >= 0 && elementSize > 0 && count <= (size_ - position_) / elementSize) {
    return true;
  }
  fail();
  return false;
}

void BytesReader::throwIfFailed(const char* text) const {
  if (!ok()) throw RecordError(text, failedAt_);
}

}  // namespace quillora
