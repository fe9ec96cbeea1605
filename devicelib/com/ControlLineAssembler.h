#pragma once
// Camera image lines that arrive in chunks, one line buffer per camera slot. A line is
// handed out only when every one of its bytes came in since the line before, so bytes of
// an earlier line never stand in for chunks that were lost.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qm8_hid_library {

class ControlLineAssembler {
 public:
  static constexpr int kMaxLine = 2048;
  static constexpr int kMaxSlots = 9;

  enum class Result {
    kIgnored,     // no valid slot, length, offset or chunk
    kPending,     // stored; the line's end has not come
    kComplete,    // Line(slot) holds the whole line
    kIncomplete,  // the line's end came while some of its bytes were missing: dropped
  };

  // The slot of a record name: the digit behind the three-letter tag, minus 1 ("IRD1",
  // "IRD1-1" give 0); -1 without one.
  static int SlotOfName(const char* name);

  Result Add(int slot, int lineLength, int offset, const uint8_t* data, int length);
  const std::vector<uint8_t>& Line(int slot) const { return slots_[static_cast<size_t>(slot)].bytes; }

 private:
  struct Slot {
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> covered;  // one flag per byte of this round
    int coveredCount = 0;
  };
  static void StartRound(Slot& slot);

  std::vector<Slot> slots_;
};

}  // namespace qm8_hid_library
