/*
 * Keeps a window's picture in a vector, one 32-bit value per pixel. create() sizes and clears it,
 * pixels() lends it out for drawing, and present() records place and size without copying a pixel.
 */
#include "platform/view/controlbar/MemoryLayeredSurface.h"

#include <cstddef>
#include <new>

namespace quillora {
namespace view {
namespace controlbar {

bool MemoryLayeredSurface::create(int32_t width, int32_t height) {
  // The old picture goes first, so a refused size or a failed allocation leaves an empty surface
  // of size 0 x 0.
  release();
  // The limits of the colour layers: 2^29 pixels at most.
  if (width <= 0 || height <= 0 || int64_t{width} * height >= (int64_t{1} << 29)) return false;
  try {
    pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  width_ = width;
  height_ = height;
  return true;
}

void MemoryLayeredSurface::release() {
  pixels_.clear();
  pixels_.shrink_to_fit();
  width_ = height_ = 0;
}

bitmap::DisplayTarget MemoryLayeredSurface::pixels() {
  if (pixels_.empty()) return {nullptr, 0, 0, 0, 32, false};
  // The stride is in bytes: a width of 10 gives 40. The pointer holds only until the next create()
  // or release().
  return {reinterpret_cast<uint8_t*>(pixels_.data()), width_, height_, width_ * 4, 32, false};
}

bool MemoryLayeredSurface::present(const BarPoint& dst, const BarSize& size, const BarPoint&) {
  if (pixels_.empty()) return false;
  place_ = dst;
  size_ = size;
  return true;
}

uint32_t MemoryLayeredSurface::pixel(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

}  // namespace controlbar
}  // namespace view
}  // namespace quillora
