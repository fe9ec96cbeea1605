/*
 * Picks a readable link colour by comparing luminance contrasts. Each channel is made linear,
 * weighted into a luminance, and two luminances give the ratio that readableLinkColour tests.
 */
#include "platform/gui/LinkColour.h"

#include <cmath>

namespace quillora::gui {
namespace {

// One 8-bit sRGB channel in linear light.
double linear(uint32_t channel) {
  const double c = static_cast<double>(channel & 0xFFu) / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

double relativeLuminance(uint32_t colour) {
  // Red is in the low byte; linear masks off the higher channels that the shifts leave in place.
  return 0.2126 * linear(colour) + 0.7152 * linear(colour >> 8) + 0.0722 * linear(colour >> 16);
}

double contrastRatio(uint32_t a, uint32_t b) {
  const double la = relativeLuminance(a), lb = relativeLuminance(b);
  // The 0.05 keeps the divisor above zero for black: white on black is 1.05 / 0.05 = 21.
  return la > lb ? (la + 0.05) / (lb + 0.05) : (lb + 0.05) / (la + 0.05);
}

uint32_t readableLinkColour(uint32_t preferred, uint32_t back) {
  const double own = contrastRatio(preferred, back);
  if (own >= kReadableContrast) return preferred;
  // The blue must be strictly better, so a tie keeps preferred. The winner may still fall short of
  // kReadableContrast.
  return contrastRatio(kDarkLinkBlue, back) > own ? kDarkLinkBlue : preferred;
}

}  // namespace quillora::gui
