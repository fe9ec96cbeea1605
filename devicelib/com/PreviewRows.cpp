/*
 * Keeps one flag per row and answers true on the mark that completes the set, clearing all flags
 * for the next round.
 */
#include "devicelib/com/PreviewRows.h"

#include <algorithm>

namespace qm8_hid_library {

bool PreviewRows::Mark(int32_t memoryRow) {
  if (memoryRow < 0 || static_cast<size_t>(memoryRow) >= flags_.size()) return false;
  flags_[static_cast<size_t>(memoryRow)] = 1;
  if (std::find(flags_.begin(), flags_.end(), 0) != flags_.end()) return false;
  std::fill(flags_.begin(), flags_.end(), 0);
  return true;
}

}  // namespace qm8_hid_library
