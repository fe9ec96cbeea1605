/*
 * Holds the block reads and the checks on counts taken from a record. A block read passes take()
 * before it copies or allocates. A failure stays in the reader until throwIfFailed turns it into a
 * RecordError.
 */
#include "platform/BytesReader.h"

#include <cstring>

#include "platform/ByteOrder.h"
#include "platform/RecordError.h"

namespace quillora {

BytesReader::BytesReader(const uint8_t* data, int32_t size)
    : data_(data), size_(data && size > 0 ? size : 0) {}

BytesReader::BytesReader(const Bytes& bytes) : BytesReader(bytes.data(), bytes.size()) {}

bool BytesReader::readInto(uint8_t* out, int32_t n) {
  if (!take(n)) return false;
  // For n = 0 the pointers may be null, which memcpy does not allow.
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

bool BytesReader::checkCount(int64_t count, int32_t elementSize) {
  // Divide instead of multiplying: count comes from the record and may be huge.
  if (ok() && count >= 0 && elementSize > 0 && count <= (size_ - position_) / elementSize) {
    return true;
  }
  // The recorded offset is where the elements would start, behind the count itself.
  fail();
  return false;
}

void BytesReader::throwIfFailed(const char* text) const {
  if (!ok()) throw RecordError(text, failedAt_);
}

}  // namespace quillora
