#pragma once
// One camera's image line put together from the chunks the sensor sends it in.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qm8_hid_library {

class LineAssembler {
 public:
  static constexpr uint16_t kLineMax = 2048;

  // The whole line once every byte of it has come since the last whole line, else null.
  // A chunk of no data, a line of 0 or more than 2048 bytes, or a chunk past the line's
  // end is ignored; a chunk of another line length starts a new line.
  const uint8_t* Add(uint16_t lineLength, uint16_t offset, const uint8_t* data, uint16_t dataLength);

 private:
  std::vector<uint8_t> line_;
  std::vector<uint8_t> covered_;  // 1 for each byte that came since the last whole line
  size_t coveredCount_ = 0;
};

}  // namespace qm8_hid_library
