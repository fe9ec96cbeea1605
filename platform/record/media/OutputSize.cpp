#include "platform/record/media/OutputSize.h"

namespace quillora::media {

OutputSize computeOutputSize(uint32_t v, int32_t sourceWidth, int32_t sourceHeight) {
  if (sourceWidth <= 0 || sourceHeight <= 0 || int64_t{sourceWidth} * sourceHeight * 4 >= (int64_t{1} << 31)) {
    return {};
  }
  const int64_t h16 = v & 0xFFFF;
  const int64_t w12 = (v >> 16) & 0xFFF;
  int64_t w = sourceWidth;
  int64_t h = sourceHeight;
  switch (v & 0xF0000000u) {
    case 0x10000000u:
      w = sourceWidth / 2;
      h = sourceHeight / 2;
      break;
    case 0x20000000u:
      if (h16 <= 0 || h16 > sourceHeight) return {};
      h = h16 & ~int64_t{1};
      // Nearest even width: twice the nearest whole number of width / 2.
      w = 2 * ((h * sourceWidth + sourceHeight) / (2 * int64_t{sourceHeight}));
      // Rounding up must not take an odd width past the rectangle.
      if (w > sourceWidth) w = sourceWidth & ~int64_t{1};
      break;
    case 0x30000000u:
      w = w12;
      h = h16;
      break;
    default:
      break;
  }
  if (w > sourceWidth || h > sourceHeight) return {};
  w &= ~int64_t{1};
  h &= ~int64_t{1};
  if (w < 16 || h < 16) return {};
  return {true, static_cast<int32_t>(w), static_cast<int32_t>(h)};
}

}  // namespace quillora::media
