/*
 * Converts between a place in the colour picker and an RGB value, keeping no state. The wheel is
 * piecewise linear, with one channel ramping at a time. colourOf mixes a whole hue position
 * channel by channel; startOf goes back approximately, rebuilding the wheel colour of the hue it
 * finds to learn which channel shows the shade and which the tint.
 */
#include "platform/view/controlbar/PickerColours.h"

#include <cmath>

namespace quillora {
namespace view {
namespace controlbar {
namespace picker {
namespace {

uint32_t rgb(int32_t r, int32_t g, int32_t b) {
  return (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
}

int32_t ramp(float v) { return static_cast<int32_t>(v * 127.5f); }

int32_t channel(uint32_t colour, int shift) { return static_cast<int32_t>((colour >> shift) & 0xFF); }

}  // namespace

uint32_t hueColour(float p) {
  const float turns = static_cast<float>(kHues);
  p = std::fmod(p, turns);
  if (p < 0) p += turns;
  if (p >= turns) p = 0;  // a tiny negative value rounds up to a whole turn
  if (p < 2) return rgb(255, ramp(p), 0);
  if (p < 4) return rgb(ramp(4 - p), 255, 0);
  if (p < 6) return rgb(0, 255, ramp(p - 4));
  if (p < 8) return rgb(0, ramp(8 - p), 255);
  if (p < 10) return rgb(ramp(p - 8), 0, 255);
  return rgb(255, 0, ramp(12 - p));
}

uint32_t colourOf(int32_t h, int32_t w, int32_t k) {
  const uint32_t hue = hueColour(static_cast<float>(((h % kHues) + kHues) % kHues));
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int32_t c = channel(hue, shift);
    // At w 2 and k 3, 255 becomes 255 - 765 / 8 = 160 and 0 becomes 510 / 8 = 63.
    const int32_t mixed = c + ((255 - c) * w - k * c) / kSteps;
    out |= static_cast<uint32_t>(mixed & 0xFF) << shift;
  }
  return out;
}

Start startOf(uint32_t colour) {
  const int32_t r = channel(colour, 16);
  const int32_t g = channel(colour, 8);
  const int32_t b = channel(colour, 0);
  const double twoPi = 2 * std::acos(-1.0);
  double a = std::atan2(0.866 * (g - b), r - (g + b) / 2.0) / twoPi;
  if (a < 0) a += 1;
  Start start{};
  // Adding half a position rounds to the nearest one.
  start.hue = static_cast<int32_t>((a + 1.0 / 24) * kHues);
  const uint32_t h = hueColour(static_cast<float>(start.hue));
  const bool hr = channel(h, 16) == 255, hg = channel(h, 8) == 255;
  const int32_t full = hr ? r : hg ? g : b;
  const int32_t hasRed = channel(h, 16) != 0, hasGreen = channel(h, 8) != 0;
  const int32_t none = hasRed ? (hasGreen ? b : g) : r;
  // A full channel of 160 gives 175 / 33 = 5, so dark 3.
  start.dark = kSteps - (full + 15) / 33;
  start.white = (none + 15) / 33;
  return start;
}

}  // namespace picker
}  // namespace controlbar
}  // namespace view
}  // namespace quillora
