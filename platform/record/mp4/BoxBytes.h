// Big-endian bytes of ISO base media boxes: a growing buffer with boxes opened and
// closed around their contents, their sizes filled in when they close.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quillora::mp4 {

class BoxBytes {
 public:
  void u8(uint8_t v) { bytes_.push_back(v); }
  void u16(uint16_t v);
  void u24(uint32_t v);
  void u32(uint32_t v);
  void u64(uint64_t v);
  void fourcc(const char* code);
  void zeros(size_t count) { bytes_.insert(bytes_.end(), count, 0); }
  void append(const std::vector<uint8_t>& data) { bytes_.insert(bytes_.end(), data.begin(), data.end()); }

  // Opens a box (a full box with version and flags when fullBox); returns its offset
  // for close.
  size_t open(const char* type);
  size_t openFull(const char* type, uint8_t version, uint32_t flags);
  void close(size_t box);

  // A 32-bit value written earlier at offset.
  void patch32(size_t offset, uint32_t v);

  size_t size() const { return bytes_.size(); }
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  std::vector<uint8_t>& bytes() { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace quillora::mp4
