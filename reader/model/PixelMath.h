// Conversions of the reader's float page geometry to pixels.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace reader::model {

// Truncation towards zero, saturated at the int32 range (a huge zoom on a long document
// gives products far beyond it) and 0 for NaN, where a plain cast is undefined.
inline int32_t truncPixels(double value) {
  if (!(value == value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

// A sum of pixel values kept inside the int32 range.
inline int32_t clampPixels(int64_t value) {
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

}  // namespace reader::model
