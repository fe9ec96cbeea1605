// Where the camera page's preview puts a frame of its area, and how it turns it. An
// orientation value keeps the turn in bits 0-1 (1 a quarter clockwise, 2 a half, 3 a
// quarter anticlockwise) and a left-right mirror, applied after the turn, in bit 2.
// A quarter turn draws the transposed frame (transposeFrame); every turn and mirror is
// then a mirror of the stretch along x, y or both.
#pragma once

#include <cstdint>

namespace quillora::video {

constexpr uint32_t kPreviewBackground = 0x777777;
constexpr int32_t kMaxOrientation = 7;

struct PreviewRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
};

struct PreviewLayout {
  bool drawn = false;       // false: nothing to draw (no frame, no area)
  bool transposed = false;  // the source is the transposed frame
  bool mirrorX = false;     // stretch right to left
  bool mirrorY = false;     // stretch bottom to top
  PreviewRect picture;      // in the area
  PreviewRect strips[2];    // the area beside the picture, filled with kPreviewBackground
};

// Orientation values above 7 count as 0 (a stored value from elsewhere).
int32_t validOrientation(int64_t stored);

// The frame (frameWidth x frameHeight, as the camera gives it) fitted whole, centred,
// into an area of areaWidth x areaHeight: full width when the turned picture is wider
// than the area, else full height.
PreviewLayout layoutPreview(int32_t frameWidth, int32_t frameHeight, int32_t orientation,
                            int32_t areaWidth, int32_t areaHeight);

}  // namespace quillora::video
