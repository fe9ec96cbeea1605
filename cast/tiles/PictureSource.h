// Where a cast's pictures come from: the screen (GDI on Windows) or, in tests and
// measurements, a synthetic slide. One call, one frame of one monitor.
#pragma once

#include <cstdint>
#include <vector>

namespace quillora::cast::tiles {

class PictureSource {
 public:
  virtual ~PictureSource() = default;
  // Fills pixels (BGRA, rows packed) with the next frame: false when none can be had
  // now. width and height may change from one frame to the next.
  virtual bool capture(std::vector<uint32_t>& pixels, int32_t& width, int32_t& height) = 0;
};

}  // namespace quillora::cast::tiles
