// RGB32 pixels (bytes B, G, R, x; rows from the top) to planar I420: the Y plane, then U
// and V at half width and half height, in the limited range of BT.601. Chroma comes from
// the average of each 2 x 2 block; an odd last column or row has luma only.
#pragma once

#include <cstdint>

namespace quillora::avi {

// destination: width * height + 2 * (width / 2) * (height / 2) bytes.
void rgb32ToI420(const uint8_t* pixels, int32_t width, int32_t height, uint8_t* destination);

}  // namespace quillora::avi
