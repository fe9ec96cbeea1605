// The recording's output size from the profile's Output_Resolution value and the capture
// rectangle's size. Pure, so every rule is tested natively.
#pragma once

#include <cstdint>

namespace quillora::media {

struct OutputSize {
  bool valid = false;
  int32_t width = 0;
  int32_t height = 0;
};

// v: the top four bits choose the rule, the low 16 bits are a height H, bits 16..27 a
// width W.
// - 0x10000000 half the rectangle;
// - 0x20000000 height H with the rectangle's aspect: H rounded down to even, the width
//   to the nearest even number (never the rule's integer form, which collapses the width
//   when the sides share a small divisor: 1366 x 768 at 720 is 1280 x 720, not 683);
// - 0x30000000 W x H;
// - anything else the whole rectangle.
// Then both sides are rounded down to even (4:2:0 pictures); invalid when the rectangle is
// empty, when a side exceeds the rectangle's, when the result is below 16 x 16, or when
// the rectangle's frame (width x height x 4 bytes) reaches 2^31.
OutputSize computeOutputSize(uint32_t v, int32_t sourceWidth, int32_t sourceHeight);

}  // namespace quillora::media
