/*
 * Manages one heap array per object and keeps data_ null whenever size_ is 0, so a moved-from
 * buffer can still be destroyed or assigned to.
 */
#include "platform/Bytes.h"

#include <cstring>

namespace quillora {

Bytes::Bytes(int32_t size)
    : data_(size > 0 ? new uint8_t[size] : nullptr), size_(size > 0 ? size : 0) {}

Bytes::Bytes(const uint8_t* data, int32_t size) : Bytes(size) {
  if (size_ > 0) std::memcpy(data_, data, size_);
}

Bytes::Bytes(const Bytes& other) : Bytes(other.data_, other.size_) {}

Bytes::Bytes(Bytes&& other) noexcept : JObject(), data_(other.data_), size_(other.size_) {
  other.data_ = nullptr;
  other.size_ = 0;
}

Bytes::~Bytes() { delete[] data_; }

Bytes& Bytes::operator=(Bytes other) noexcept {
  // Even on self-assignment other is a separate object, so its buffer survives this delete.
  delete[] data_;
  data_ = other.data_;
  size_ = other.size_;
  other.data_ = nullptr;
  other.size_ = 0;
  return *this;
}

}  // namespace quillora
