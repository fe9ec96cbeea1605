/*
 * Inverts a packed colour, either channel by channel or by one common shift.
 */
#include "reader/bars/PageColor.h"

#include <algorithm>

namespace reader {

uint32_t invertPageColor(uint32_t colour, bool invertColour) {
  if (invertColour) return colour ^ 0x00FFFFFFu;
  const int r = static_cast<int>((colour >> 16) & 0xFF);
  const int g = static_cast<int>((colour >> 8) & 0xFF);
  const int b = static_cast<int>(colour & 0xFF);
  // For 0x0000FF the shift is 255 - 170 = 85: red and green become 85, blue clamps.
  const int shift = 255 - 2 * (r + g + b) / 3;
  const auto channel = [shift](int c) { return static_cast<uint32_t>(std::clamp(c + shift, 0, 255)); };
  return (colour & 0xFF000000u) | (channel(r) << 16) | (channel(g) << 8) | channel(b);
}

}  // namespace reader
