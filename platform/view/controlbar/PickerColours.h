// The colours of the colour picker: a wheel of twelve hue positions (red at 0, green at 4,
// blue at 8), each hue mixed towards white by w eighths and towards black by k eighths,
// and the picker's start from a colour (its nearest hue, tint and shade).
#pragma once

#include <cstdint>

namespace quillora {
namespace view {
namespace controlbar {
namespace picker {

constexpr int32_t kHues = 12;
constexpr int32_t kSteps = 8;

// 0x00RRGGBB of hue position p (any real, taken into [0, 12) by whole turns).
uint32_t hueColour(float p);
// 0x00RRGGBB of hue h (taken modulo 12), tint w and shade k: each channel c of the hue
// becomes c + ((255 - c) w - k c) / 8, the division truncating toward zero.
uint32_t colourOf(int32_t h, int32_t w, int32_t k);

struct Start {
  int32_t hue;    // 0..12 (12 stands for red)
  int32_t white;  // w
  int32_t dark;   // k
};
// The hue position nearest to colour 0x00RRGGBB, its tint and its shade.
Start startOf(uint32_t colour);

}  // namespace picker
}  // namespace controlbar
}  // namespace view
}  // namespace quillora
