/*
 * Works out the preview box from the frame's proportions and builds the alpha mask that fades its
 * border. Both use integer arithmetic that rounds down.
 */
#include "platform/video/CameraBoxShape.h"

#include <algorithm>

#include "platform/video/PreviewLayout.h"

namespace quillora::video {

BoxSize cameraBoxSize(int32_t frameWidth, int32_t frameHeight, int32_t orientation) {
  if (frameWidth <= 0 || frameHeight <= 0) return {};
  // 64 bits, since 320 times a large height can pass int32_t. A 480 x 640 frame gives 320 * 640 /
  // 480 = 426.
  const int64_t across = int64_t{kCameraBoxSide} * frameHeight / frameWidth;
  const int32_t other = static_cast<int32_t>(std::min<int64_t>(across, kCameraBoxMaxSide));
  if (other <= 0) return {};
  // Odd orientations are the quarter turns, so the sides swap.
  if (validOrientation(orientation) & 1) return {other, kCameraBoxSide};
  return {kCameraBoxSide, other};
}

std::vector<uint8_t> cameraBoxEdgeMask(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return {};
  std::vector<uint8_t> mask(static_cast<size_t>(width) * height, 255);
  const int32_t s = std::min((width - 1) / 2, (height - 1) / 2) * 30 / 100;
  if (s < 1) return mask;
  auto ramp = [s](int32_t d) { return std::min(d * 255 / s, 255); };
  for (int32_t y = 0; y < height; ++y) {
    const int32_t rampY = ramp(std::min(y, height - 1 - y));
    for (int32_t x = 0; x < width; ++x) {
      const int32_t rampX = ramp(std::min(x, width - 1 - x));
      // With s = 35, 17 pixels from two edges gives 123 * 123 / 255 = 59.
      mask[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(rampX * rampY / 255);
    }
  }
  return mask;
}

}  // namespace quillora::video
