// One queued input point of a stroke: what the UI thread hands the stroke's worker thread
// for each contact down, move and up.
#pragma once

#include <cstdint>

namespace quillora {

struct InputPt {
  static constexpr uint8_t kFirst = 0x80;  // the contact's down
  static constexpr uint8_t kLast = 0x40;   // the contact's up

  uint8_t id;     // contact id: the low 8 bits of the id the view passed
  uint8_t flags;  // kFirst, kLast or both; no other bit
  uint16_t tick;  // low 16 bits of the input's time stamp (ms)
  float x;        // view pixels
  float y;
  float size;  // contact size as passed; -1.0 when the input source has none

  bool isFirst() const { return (flags & kFirst) != 0; }
  bool isLast() const { return (flags & kLast) != 0; }
};
static_assert(sizeof(InputPt) == 16, "one queued point is 16 bytes in every build");

}  // namespace quillora
