// The colour transform of the page view's display options, also used for the
// background swatch of the menu.
#pragma once

#include <cstdint>

namespace reader {

// colour is 0x00RRGGBB; the top byte is kept. invertColour: every channel inverted.
// Otherwise the brightness is inverted and the hue kept: each channel moves by
// 255 - 2/3 of the channel sum, clamped to 0..255 (white becomes black, pure blue
// a light blue).
uint32_t invertPageColor(uint32_t colour, bool invertColour);

}  // namespace reader
