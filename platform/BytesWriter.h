// Cursor over a buffer while a record is built. Each put writes at the position it is
// given (callers pass position() to append) and leaves position just behind the field.
// A put that would not fit writes nothing and marks the writer failed for good, so a
// record whose size was computed wrongly is caught by one check of ok() at the end;
// complete() also catches a record whose fields left a byte unwritten (buffers are not
// zeroed: such a byte would carry old heap contents into files and to peers).
#pragma once

#include <cstdint>

#include "platform/Bytes.h"

namespace quillora {

class BytesWriter {
 public:
  // data: capacity bytes, not owned; must outlive the writer.
  BytesWriter(uint8_t* data, int32_t capacity);
  explicit BytesWriter(Bytes& bytes);

  void putInt8(int32_t pos, uint8_t value);
  void putInt16(int32_t pos, uint16_t value);
  void putInt32(int32_t pos, int32_t value);
  void putInt64(int32_t pos, int64_t value);
  void putFloat(int32_t pos, float value);
  void putBytes(int32_t pos, const uint8_t* src, int32_t count);
  // The count bytes at pos for a caller that fills them itself, counted as put (the
  // position moves behind them); null, the writer failed, when they do not fit.
  uint8_t* span(int32_t pos, int32_t count);

  uint8_t* data() const { return data_; }
  int32_t position() const { return position_; }
  bool ok() const { return ok_; }
  // No put failed, each put wrote right behind the one before it (the first at 0), and
  // the last one ended at the buffer's end: every byte was written exactly once.
  bool complete() const { return ok_ && sequential_ && position_ == capacity_; }

 private:
  // True when count bytes fit at pos; otherwise marks the writer failed. Notes a put
  // that does not start where the previous one ended.
  bool fits(int32_t pos, int32_t count);

  uint8_t* data_;  // not owned
  int32_t capacity_;
  int32_t position_ = 0;
  bool ok_ = true;
  bool sequential_ = true;
};

}  // namespace quillora
