// Length-checked cursor that every record parser reads through. Each read first checks
// that its bytes remain. The first read that does not fit fails the reader for good:
// it and every later read give 0 (or nothing) and leave the position where it failed,
// so a parser reads all fields and checks once, with ok() or throwIfFailed().
#pragma once

#include <cstdint>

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

}  // namespace quillora
