// A layered surface held in memory, for native builds and tests: presenting notes the
// window's place and size, as the window system would take them.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/view/controlbar/LayeredSurface.h"

namespace quillora {
namespace view {
namespace controlbar {

class MemoryLayeredSurface : public LayeredSurface {
 public:
  bool create(int32_t width, int32_t height) override;
  void release() override;
  bitmap::DisplayTarget pixels() override;
  bool present(const BarPoint& dst, const BarSize& size, const BarPoint& src) override;

  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  // Pixel (x, y) from the top; 0 outside.
  uint32_t pixel(int32_t x, int32_t y) const;
  // The window's screen place and size after the last present; {0, 0} sizes before.
  BarPoint windowPlace() const { return place_; }
  BarSize windowSize() const { return size_; }

 private:
  std::vector<uint32_t> pixels_;  // top row first
  int32_t width_ = 0;
  int32_t height_ = 0;
  BarPoint place_ = {0, 0};
  BarSize size_ = {0, 0};
};

}  // namespace controlbar
}  // namespace view
}  // namespace quillora
