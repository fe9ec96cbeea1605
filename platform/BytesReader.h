// Length-checked cursor that every record parser reads through. Each read first checks
// that its bytes remain. The first read that does not fit fails the reader for good:
// it and every later read give 0 (or nothing) and leave the position where it failed,
// so a parser reads all fields and checks once, with ok() or throwIfFailed().
#pragma once

#include <cstdint>

#include "platform/ByteOrder.h"
#include "platform/Bytes.h"

namespace quillora {

class BytesReader {
 public:
  // data: size bytes, not owned; must outlive the reader. A negative size reads as 0.
  BytesReader(const uint8_t* data, int32_t size);
  explicit BytesReader(const Bytes& bytes);

  bool ok() const { return failedAt_ < 0; }
  // Offset of the first read that failed, -1 while the reader is ok.
  int32_t failedAt() const { return failedAt_; }
  int32_t position() const { return position_; }
  int32_t size() const { return size_; }
  // Bytes left to read; 0 once the reader has failed.
  int32_t remaining() const { return ok() ? size_ - position_ : 0; }
  // True when the reader is ok and n more bytes remain (n >= 0). Changes nothing.
  bool has(int32_t n) const;

  uint8_t readUInt8();
  uint16_t readUInt16();
  int16_t readInt16() { return static_cast<int16_t>(readUInt16()); }
  int32_t readInt32();
  uint32_t readUInt32() { return static_cast<uint32_t>(readInt32()); }
  // 6 bytes, most significant first: an item id field.
  int64_t readUInt48();
  int64_t readInt64();
  float readFloat();

  // Copies n bytes to out; false (nothing copied) when they do not remain.
  bool readInto(uint8_t* out, int32_t n);
  // n bytes as a new buffer; n is checked against what remains before anything is
  // allocated, so a corrupt length yields an empty buffer and a failed reader.
  Bytes readBytes(int32_t n);
  // The n bytes at the position, read in place; null when they do not remain (and may
  // be null for n = 0 too: test ok(), not the pointer).
  const uint8_t* readSpan(int32_t n);
  bool skip(int32_t n);

  // Checks a count read from the record: true when count elements of elementSize bytes
  // each (elementSize > 0) remain. Otherwise fails the reader. Call it before sizing
  // anything by count.
  bool checkCount(int64_t count, int32_t elementSize);

  // Fails the reader at the position: for a parser that finds a field out of range.
  void fail();
  // Throws RecordError(text, failedAt()) when the reader has failed.
  void throwIfFailed(const char* text) const;

 private:
  // True when n bytes remain; otherwise fails the reader.
  bool take(int32_t n);

  const uint8_t* data_;  // not owned
  int32_t size_;
  int32_t position_ = 0;
  int32_t failedAt_ = -1;
};


// The reads every record parser makes field by field, here so that they inline.
inline bool BytesReader::has(int32_t n) const {
  // A subtraction, never position + n: n may come straight from the record.
  return ok() && n >= 0 && size_ - position_ >= n;
}

inline bool BytesReader::take(int32_t n) {
  if (has(n)) return true;
  fail();
  return false;
}

inline void BytesReader::fail() {
  if (ok()) failedAt_ = position_;
}

inline uint8_t BytesReader::readUInt8() {
  if (!take(1)) return 0;
  return data_[position_++];
}

inline uint16_t BytesReader::readUInt16() {
  if (!take(2)) return 0;
  const uint16_t value = getUInt16BE(data_, position_);
  position_ += 2;
  return value;
}

inline int32_t BytesReader::readInt32() {
  if (!take(4)) return 0;
  const int32_t value = getInt32BE(data_, position_);
  position_ += 4;
  return value;
}

inline int64_t BytesReader::readUInt48() {
  if (!take(6)) return 0;
  const int64_t value = int64_t{getUInt16BE(data_, position_)} << 32 |
                        int64_t{getUInt32BE(data_, position_ + 2)};
  position_ += 6;
  return value;
}

inline int64_t BytesReader::readInt64() {
  if (!take(8)) return 0;
  const int64_t value = getInt64BE(data_, position_);
  position_ += 8;
  return value;
}

inline float BytesReader::readFloat() {
  if (!take(4)) return 0.0f;
  const float value = getFloatBE(data_, position_);
  position_ += 4;
  return value;
}

inline const uint8_t* BytesReader::readSpan(int32_t n) {
  if (!take(n)) return nullptr;
  const uint8_t* span = data_ + position_;
  position_ += n;
  return span;
}

inline bool BytesReader::skip(int32_t n) {
  if (!take(n)) return false;
  position_ += n;
  return true;
}

}  // namespace quillora
