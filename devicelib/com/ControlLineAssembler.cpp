/*
 * Rebuilds lines from chunks by keeping, for each slot, the bytes and a flag per byte. A chunk at
 * offset 0 opens a round and the chunk that touches the line's end closes it, so the end has to
 * arrive last. A line is complete only if the flags then cover its full length.
 */
#include "devicelib/com/ControlLineAssembler.h"

#include <algorithm>
#include <cstring>

namespace qm8_hid_library {

int ControlLineAssembler::SlotOfName(const char* name) {
  if (!name) return -1;
  // Stopping at an early terminator keeps the read of name[3] inside the string.
  for (int i = 0; i < 3; ++i)
    if (name[i] == 0) return -1;
  const char digit = name[3];
  if (digit < '1' || digit > '9') return -1;
  return digit - '1';
}

void ControlLineAssembler::StartRound(Slot& slot) {
  std::fill(slot.covered.begin(), slot.covered.end(), 0);
  slot.coveredCount = 0;
}

ControlLineAssembler::Result ControlLineAssembler::Add(int slot, int lineLength, int offset, const uint8_t* data,
                                                       int length) {
  if (slot < 0 || slot >= kMaxSlots || !data || length <= 0 || lineLength <= 0 || lineLength > kMaxLine)
    return Result::kIgnored;
  if (slots_.size() < static_cast<size_t>(slot) + 1) slots_.resize(static_cast<size_t>(slot) + 1);
  Slot& s = slots_[static_cast<size_t>(slot)];
  if (s.bytes.size() != static_cast<size_t>(lineLength)) {
    s.bytes.assign(static_cast<size_t>(lineLength), 0);
    s.covered.assign(static_cast<size_t>(lineLength), 0);
    s.coveredCount = 0;
  }
  if (offset < 0 || offset + length > lineLength) return Result::kIgnored;
  // A line's first chunk begins a new round: what an earlier, broken line left counts no more.
  if (offset == 0) StartRound(s);
  std::memcpy(s.bytes.data() + offset, data, static_cast<size_t>(length));
  // Bytes sent twice are counted once, so an overlap cannot hide a gap.
  for (int i = offset; i < offset + length; ++i) {
    if (!s.covered[static_cast<size_t>(i)]) {
      s.covered[static_cast<size_t>(i)] = 1;
      ++s.coveredCount;
    }
  }
  if (offset + length != lineLength) return Result::kPending;
  const bool whole = s.coveredCount == lineLength;
  // Only the flags are cleared; the bytes stay readable through Line.
  StartRound(s);
  return whole ? Result::kComplete : Result::kIncomplete;
}

}  // namespace qm8_hid_library
