// The colour a link's text is drawn in: the system's link colour where it reads on the
// link's back colour, else a dark link blue. Colours are Windows colour values
// (0x00BBGGRR); the rule is the luminance contrast of text against its background.
#pragma once

#include <cstdint>

namespace quillora::gui {

// RGB(0, 102, 204): reads on white and on the light greys of dialog pages.
constexpr uint32_t kDarkLinkBlue = 0x00CC6600u;
// The contrast normal-sized text needs to be read.
constexpr double kReadableContrast = 4.5;

// The relative luminance of a colour, 0 (black) to 1 (white).
double relativeLuminance(uint32_t colour);
// The contrast of two colours, 1 (alike) to 21 (black on white), either order.
double contrastRatio(uint32_t a, uint32_t b);
// preferred where it reads on back; else whichever of preferred and kDarkLinkBlue
// contrasts more with back (on a dark back the dark blue would read worse).
uint32_t readableLinkColour(uint32_t preferred, uint32_t back);

}  // namespace quillora::gui
