// An owned byte buffer: every binary record is built in one and parsed from one.
// Used by value (records returned from serialisers) and through Ptr<Bytes> (shared blobs).
#pragma once

#include <cstdint>

#include "platform/JObject.h"

namespace quillora {

class Bytes : public JObject {
 public:
  // size bytes of undefined content; size 0 (or less) gives an empty buffer with null data.
  explicit Bytes(int32_t size = 0);
  // A copy of size bytes from data.
  Bytes(const uint8_t* data, int32_t size);
  Bytes(const Bytes& other);
  // Takes over other's buffer and leaves it empty.
  Bytes(Bytes&& other) noexcept;
  ~Bytes() override;

  // Frees this buffer and takes over other's, leaving other empty: assigning a temporary
  // copies no bytes. Assigning an lvalue copies it into the parameter first.
  Bytes& operator=(Bytes other) noexcept;

  uint8_t* data() { return data_; }
  const uint8_t* data() const { return data_; }
  int32_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

 private:
  uint8_t* data_;  // owned array; null when size_ is 0
  int32_t size_;
};

}  // namespace quillora
