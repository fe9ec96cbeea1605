#include "cast/tiles/SyntheticSlide.h"

#include <algorithm>

namespace quillora::cast::tiles {

namespace {

void fill(std::vector<uint32_t>& p, int32_t stride, int32_t x0, int32_t y0, int32_t w, int32_t h, uint32_t colour,
          int32_t maxX, int32_t maxY) {
  for (int32_t y = std::max(0, y0); y < std::min(maxY, y0 + h); ++y) {
    for (int32_t x = std::max(0, x0); x < std::min(maxX, x0 + w); ++x) {
      p[static_cast<size_t>(y) * stride + x] = colour;
    }
  }
}

}  // namespace

SyntheticSlide::SyntheticSlide(int32_t width, int32_t height, int32_t strokeStep)
    : width_(width), height_(height), strokeStep_(strokeStep) {
  drawPage(page_, width_, height_);
}

void SyntheticSlide::drawPage(std::vector<uint32_t>& p, int32_t width, int32_t height) {
  p.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0xFFFFFFFFu);
  const int32_t u = std::max(1, height / 54);  // a unit: 20 px at 1080
  fill(p, width, 0, 0, width, 4 * u, 0xFF1F4E79u, width, height);                  // title bar
  fill(p, width, 3 * u, u, width / 3, 2 * u, 0xFFFFFFFFu, width, height);           // title
  for (int32_t line = 0; line < 12; ++line) {                                      // text lines
    const int32_t y = 7 * u + line * 3 * u;
    for (int32_t word = 0; word < 9; ++word) {
      const int32_t x = 3 * u + word * (width / 20) + (line * 7 + word * 13) % (2 * u);
      fill(p, width, x, y, width / 24 - (word + line) % 3 * u / 2, u, 0xFF202020u, width / 2, height);
    }
  }
  const int32_t bx = width * 11 / 20, by = 7 * u, bw = width * 2 / 5, bh = height / 2;
  fill(p, width, bx, by, bw, bh, 0xFF3A7D44u, width, height);  // a framed picture
  fill(p, width, bx + u, by + u, bw - 2 * u, bh - 2 * u, 0xFFE8F0E0u, width, height);
  for (int32_t i = 0; i < bw - 4 * u; i += 2) {  // a gradient inside it
    fill(p, width, bx + 2 * u + i, by + bh / 2, 2, bh / 2 - 2 * u, 0xFF000000u | ((i * 255 / bw) << 8) | 0x40,
         width, height);
  }
}

bool SyntheticSlide::capture(std::vector<uint32_t>& pixels, int32_t& width, int32_t& height) {
  pixels = page_;
  width = width_;
  height = height_;
  // The stroke: a thick red line along the lower third, as long as the frames so far
  // allow, wrapping back to a clean page when it reaches the edge.
  const int32_t span = std::max(1, width_ - 40);
  const int32_t length = strokeStep_ > 0 ? (frames_ * strokeStep_) % span : 0;
  const int32_t y0 = height_ * 3 / 4;
  for (int32_t x = 0; x < length; ++x) {
    const int32_t y = y0 + (x / 7) % 9;  // a little wave, as a hand draws
    fill(pixels, width_, 20 + x, y, 1, 6, 0xFFD02020u, width_, height_);
  }
  ++frames_;
  return true;
}

}  // namespace quillora::cast::tiles
