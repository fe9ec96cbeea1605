// The picture a bar shows on its layered window: a 32-bit surface of premultiplied
// pixels, of which the bar presents the part it drew. The Windows form is a DIB section
// handed to UpdateLayeredWindow (platform_windows::LayeredWindowSurface); the memory form
// serves native builds and tests (MemoryLayeredSurface). UI thread of the bar.
#pragma once

#include <cstdint>

#include "platform/bitmap/DisplayTarget.h"

namespace quillora {
namespace view {
namespace controlbar {

struct BarPoint {
  int32_t x;
  int32_t y;
};

struct BarSize {
  int32_t cx;
  int32_t cy;
};

class LayeredSurface {
 public:
  virtual ~LayeredSurface() = default;

  // width x height pixels, each 0 (transparent); whatever it held before is released.
  // false, and empty, when it cannot be made.
  virtual bool create(int32_t width, int32_t height) = 0;
  virtual void release() = 0;
  // Its pixels, premultiplied ARGB; bits null while empty.
  virtual bitmap::DisplayTarget pixels() = 0;
  // Shows the size pixels from src of the surface on the bar's window, which is moved to
  // the screen point dst and takes that size, with per-pixel alpha. false when the
  // window system refused.
  virtual bool present(const BarPoint& dst, const BarSize& size, const BarPoint& src) = 0;
};

}  // namespace controlbar
}  // namespace view
}  // namespace quillora
