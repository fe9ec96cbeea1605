// The 32-bit millisecond tick count of the system (GetTickCount on Windows); it wraps
// to 0 about every 49.7 days, so ticks are compared by their signed difference.
#pragma once

#include <cstdint>

namespace quillora::os {

uint32_t tickCount();

// later - earlier as a signed 32-bit number: right across a wrap of the count as long
// as the two ticks lie less than 2^31 ms apart.
inline int32_t tickDifference(uint32_t later, uint32_t earlier) {
  return static_cast<int32_t>(later - earlier);
}

// The tick count for a millisecond clock reading: its low 32 bits.
inline uint32_t tickFromMilliseconds(uint64_t milliseconds) {
  return static_cast<uint32_t>(milliseconds);
}

}  // namespace quillora::os
