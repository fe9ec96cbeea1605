// The camera preview box's size and its soft edge. The box is 320 pixels along the
// frame's width, turned with the picture for the quarter-turn orientations.
#pragma once

#include <cstdint>
#include <vector>

namespace quillora::video {

constexpr int32_t kCameraBoxSide = 320;
// A frame far taller than wide would ask for a box no screen holds.
constexpr int32_t kCameraBoxMaxSide = 4096;

struct BoxSize {
  int32_t width = 0;
  int32_t height = 0;
};

// {0, 0} for a frame below one pixel.
BoxSize cameraBoxSize(int32_t frameWidth, int32_t frameHeight, int32_t orientation);

// The 8-bit alpha of the box's soft edge, rows from the top: rising from 0 at the border
// over S = min((width - 1) / 2, (height - 1) / 2) x 30 / 100 pixels, the product of the
// horizontal and vertical ramps. A box too small for a ramp (S below 1) is opaque.
std::vector<uint8_t> cameraBoxEdgeMask(int32_t width, int32_t height);

}  // namespace quillora::video
