#include "devicelib/exports/rules/LineAssembler.h"

#include <algorithm>
#include <cstring>

namespace qm8_hid_library {

const uint8_t* LineAssembler::Add(uint16_t lineLength, uint16_t offset, const uint8_t* data, uint16_t dataLength) {
  if (!data || dataLength == 0 || lineLength == 0 || lineLength > kLineMax) return nullptr;
  if (size_t{offset} + dataLength > lineLength) return nullptr;
  if (line_.size() != lineLength) {
    line_.assign(lineLength, 0);
    covered_.assign(lineLength, 0);
    coveredCount_ = 0;
  }
  std::memcpy(line_.data() + offset, data, dataLength);
  for (size_t i = offset; i < size_t{offset} + dataLength; ++i) {
    coveredCount_ += covered_[i] ? 0 : 1;
    covered_[i] = 1;
  }
  // The line's last chunk completes it only when no byte of it is left from an earlier
  // line: a lost chunk would otherwise pass stale bytes off as new ones.
  if (size_t{offset} + dataLength != lineLength || coveredCount_ != lineLength) return nullptr;
  std::fill(covered_.begin(), covered_.end(), 0);
  coveredCount_ = 0;
  return line_.data();
}

}  // namespace qm8_hid_library
