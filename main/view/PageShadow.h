// The soft drop shadow under a page and under the page turn's arriving rectangle: a tile
// of 4r x 4r, made once per blur radius r (a soft rounded square, black at alpha 64 at
// most), laid as a nine-part frame around the rectangle shifted by the depth. The top and
// left pieces stop where the rectangle begins; beside and under the rectangle, within the
// depth, the shadow is its darkest (alpha 64).
#pragma once

#include <cstdint>

#include "platform/JObject.h"
#include "platform/bitmap/wBitmap32.h"

namespace main {
namespace view {

class PageShadow {
 public:
  static constexpr uint32_t kDarkest = 64;  // alpha at the tile's core

  // Under (x, y, w, h) shifted by depth right and down, on target; the blur radius is
  // target width / 300 (at least 1).
  void draw(quillora::bitmap::wBitmap32* target, int32_t x, int32_t y, int32_t w, int32_t h, int32_t depth);

  // The tile of the last radius drawn (tests); null before the first.
  const quillora::bitmap::wBitmap32* tile() const { return tile_.get(); }
  int32_t radius() const { return radius_; }

 private:
  void makeTile(int32_t r);

  int32_t radius_ = 0;
  quillora::Ptr<quillora::bitmap::wBitmap32> tile_;  // counted
};

}  // namespace view
}  // namespace main
