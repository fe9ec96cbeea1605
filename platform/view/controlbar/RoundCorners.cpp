/*
 * Zeroes the pixels outside a rounded outline at all four corners of a picture, in place and
 * column by column.
 */
#include "platform/view/controlbar/RoundCorners.h"

#include <cmath>
#include <cstdint>

namespace quillora {
namespace view {
namespace controlbar {

void cutRoundCorners(bitmap::wBitmap32& picture) {
  const int32_t w = picture.width();
  const int32_t h = picture.height();
  const int32_t r = h / 8;
  for (int32_t i = 0; i < r; ++i) {
    // The subtracted square is at most r * r, so the root's argument stays positive. At height 64,
    // r is 8 and column 0 loses 6 rows.
    const double reach = (r + 0.25) * (r + 0.25) - static_cast<double>(i + 1) * (i + 1);
    const int32_t n = r - static_cast<int32_t>(std::sqrt(reach));
    if (n <= 0) continue;
    const int32_t columns[2] = {r - 1 - i, w - r + i};
    for (int32_t column : columns) {
      if (column < 0 || column >= w) continue;
      for (int32_t row = 0; row < n && row < h; ++row) {
        picture.row(row)[column] = 0;
        picture.row(h - 1 - row)[column] = 0;
      }
    }
  }
}

}  // namespace controlbar
}  // namespace view
}  // namespace quillora
