/*
 * Counts distinct rows, so a repeated row cannot complete a picture early.
 */
#include "devicelib/client/rules/PreviewRows.h"

#include <algorithm>

namespace qm8_hid_library {

bool PreviewRows::Mark(int32_t memoryRow) {
  // Rejects the -1 of MemoryRow, and every row while nothing is allocated.
  if (memoryRow < 0 || static_cast<size_t>(memoryRow) >= flags_.size()) return false;
  uint8_t& flag = flags_[static_cast<size_t>(memoryRow)];
  if (!flag) {
    flag = 1;
    ++marked_;
  }
  if (marked_ < flags_.size()) return false;
  std::fill(flags_.begin(), flags_.end(), 0);
  marked_ = 0;
  return true;
}

}  // namespace qm8_hid_library
