// A 32-bit frame as a camera buffer holds it: bottom-up rows of width pixels (a 32-bit
// DIB section's layout), so memory row 0 is the picture's bottom row.
#pragma once

#include <cstdint>

namespace quillora::video {

struct VideoFrame {
  uint32_t* bits = nullptr;  // not owned
  int32_t width = 0;
  int32_t height = 0;

  bool empty() const { return bits == nullptr || width <= 0 || height <= 0; }
  // The pixel at column x of the picture's row y counted from the top.
  uint32_t* at(int32_t x, int32_t y) const {
    return bits + static_cast<int64_t>(height - 1 - y) * width + x;
  }
};

}  // namespace quillora::video
