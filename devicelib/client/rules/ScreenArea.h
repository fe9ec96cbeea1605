#pragma once
// Device coordinates (0..0x7FFF on each axis) mapped onto the target monitor.
#include <cstdint>

namespace qm8_hid_library {

struct ScreenArea {
  int32_t left = 0, top = 0, width = 0, height = 0;
};

// Truncating integer arithmetic, wide enough for any 16-bit value and monitor size.
inline int32_t ScreenX(int32_t x, const ScreenArea& area) {
  return static_cast<int32_t>(int64_t{x} * area.width / 32768 + area.left);
}
inline int32_t ScreenY(int32_t y, const ScreenArea& area) {
  return static_cast<int32_t>(int64_t{y} * area.height / 32768 + area.top);
}
inline int32_t ScreenWidth(int32_t width, const ScreenArea& area) {
  return static_cast<int32_t>(int64_t{width} * area.width / 32768);
}
inline int32_t ScreenHeight(int32_t height, const ScreenArea& area) {
  return static_cast<int32_t>(int64_t{height} * area.height / 32768);
}

}  // namespace qm8_hid_library
