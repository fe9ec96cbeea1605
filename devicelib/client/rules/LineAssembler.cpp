/*
 * Copies chunks into a line buffer while one flag per byte, and a count of the flags set, track
 * what the current round has covered. The chunk that ends exactly at the line's length closes the
 * round, and the count then decides between complete and incomplete.
 */
#include "devicelib/client/rules/LineAssembler.h"

#include <algorithm>
#include <cstring>

namespace qm8_hid_library {

int LineAssembler::CameraOfName(const char* name) {
  if (!name) return -1;
  for (int i = 0; i < 3; ++i)
    if (name[i] == 0) return -1;
  const char digit = name[3];
  if (digit < '1' || digit > '9') return -1;
  return digit - '1';
}

void LineAssembler::StartRound() {
  std::fill(covered_.begin(), covered_.end(), 0);
  coveredCount_ = 0;
}

LineAssembler::Result LineAssembler::Add(int lineLength, int offset, const uint8_t* data, int length) {
  if (!data || length <= 0 || lineLength <= 0 || lineLength > kMaxLine) return Result::kIgnored;
  if (bytes_.size() != static_cast<size_t>(lineLength)) {
    bytes_.assign(static_cast<size_t>(lineLength), 0);
    covered_.assign(static_cast<size_t>(lineLength), 0);
    coveredCount_ = 0;
  }
  // The sum is taken in 64 bits so that a large offset cannot overflow past the check.
  if (offset < 0 || int64_t{offset} + length > lineLength) return Result::kIgnored;
  // A line's first chunk begins a new round: what an earlier, broken line left counts no more.
  if (offset == 0) StartRound();
  std::memcpy(bytes_.data() + offset, data, static_cast<size_t>(length));
  for (int i = offset; i < offset + length; ++i) {
    // Repeated or overlapping chunks count each byte once.
    if (!covered_[static_cast<size_t>(i)]) {
      covered_[static_cast<size_t>(i)] = 1;
      ++coveredCount_;
    }
  }
  if (offset + length != lineLength) return Result::kPending;
  const bool whole = coveredCount_ == lineLength;
  // Only the flags are reset; the bytes stay readable until a later chunk overwrites them.
  StartRound();
  return whole ? Result::kComplete : Result::kIncomplete;
}

}  // namespace qm8_hid_library
