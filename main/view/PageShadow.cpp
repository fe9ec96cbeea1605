/*
 * Paints a blurred black frame around a rectangle, shifted right and down, from a small alpha
 * tile. draw takes the blur radius from the target's width and has makeTile build the tile when
 * that radius changes or no tile is held. The tile's corners are then blended as they are, and
 * single pixels of it are stretched along the sides.
 */
#include "main/view/PageShadow.h"

#include <algorithm>

#include "platform/bitmap/wBitmap8.h"

namespace main {
namespace view {

using quillora::IRect;
using quillora::Ptr;
using quillora::bitmap::wBitmap32;
using quillora::bitmap::wBitmap8;

void PageShadow::makeTile(int32_t r) {
  // A core 2r wide with a fading band of r on each side: for r = 2, 8 x 8 pixels with the core at
  // 2 to 5.
  const int32_t size = 4 * r;
  Ptr<wBitmap8> coverage = wBitmap8::create(size, size);
  Ptr<wBitmap32> tile = wBitmap32::create(size, size);
  if (!coverage || !tile) {
    // With tile_ null, draw paints nothing and tries makeTile again at its next call.
    tile_ = nullptr;
    return;
  }
  coverage->FillRect(0, 0, size, size, 0);
  const float a = static_cast<float>(r), b = static_cast<float>(3 * r), soft = static_cast<float>(r);
  const float centres[4][2] = {{a, a}, {b, a}, {b, b}, {a, b}};
  for (const auto& c : centres) coverage->DrawGradationalCircle(c[0], c[1], 0.0f, soft, nullptr);
  for (int i = 0; i < 4; ++i) {
    const auto& from = centres[i];
    const auto& to = centres[(i + 1) % 4];
    IRect dirty;
    coverage->DrawLine(dirty, from[0], from[1], 0.0f, to[0], to[1], 0.0f, soft, nullptr);
  }
  // Full coverage makes the core exactly kDarkest: 255 * 64 / 255 = 64.
  coverage->FillRect(r, r, 2 * r, 2 * r, 255);
  for (int32_t y = 0; y < size; ++y) {
    const uint8_t* from = coverage->row(y);
    uint32_t* to = tile->row(y);
    // Black: the same premultiplied or not.
    for (int32_t x = 0; x < size; ++x) to[x] = (static_cast<uint32_t>(from[x]) * kDarkest / 255u) << 24;
  }
  tile_ = tile;
}

void PageShadow::draw(wBitmap32* target, int32_t x, int32_t y, int32_t w, int32_t h, int32_t depth) {
  if (!target || w <= 0 || h <= 0) return;
  const int32_t r = std::max(target->width() / 300, 1);
  if (r != radius_ || !tile_) {
    radius_ = r;
    makeTile(r);
  }
  wBitmap32* tile = tile_.get();
  if (!tile) return;
  const int32_t d = std::max(depth, 0);
  // Depth 2 at radius 5 leaves 3 rows; a depth past the radius makes e negative, so the top and
  // left loops do not run.
  const int32_t e = d > 0 ? r - d : r;  // the top and left pieces end where the rectangle begins
  const int32_t sx = x + d, sy = y + d;
  auto pixel = [tile](int32_t tx, int32_t ty) { return tile->row(ty)[tx]; };

  // Corners.
  wBitmap32::drawOver(tile, target, sx - r, sy - r, r, r, 0, 0);
  wBitmap32::drawOver(tile, target, sx + w, sy - r, r, r, 3 * r, 0);
  wBitmap32::drawOver(tile, target, sx - r, sy + h, r, r, 0, 3 * r);
  wBitmap32::drawOver(tile, target, sx + w, sy + h, r, r, 3 * r, 3 * r);
  // Edges: each row (or column) one pixel of the tile's middle column (or row).
  for (int32_t k = 0; k < e; ++k) target->blendRect(pixel(r, k), sx, sy - r + k, w, 1);      // top
  for (int32_t k = 0; k < r; ++k) target->blendRect(pixel(r, 3 * r + k), sx, sy + h + k, w, 1);  // bottom
  for (int32_t k = 0; k < e; ++k) target->blendRect(pixel(k, r), sx - r + k, sy, 1, h);      // left
  for (int32_t k = 0; k < r; ++k) target->blendRect(pixel(3 * r + k, r), sx + w + k, sy, 1, h);  // right
  // Within the depth, only where the rectangle itself does not lie.
  const uint32_t core = pixel(r, r);
  // This strip includes the bottom right corner and the next is just w wide, so the corner is not
  // darkened twice.
  target->blendRect(core, x + w, y, d, h + d);
  target->blendRect(core, x, y + h, w, d);
}

}  // namespace view
}  // namespace main
