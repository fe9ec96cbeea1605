/*
 * Turns a text into QR modules and paints them, scaled to a view, into a caller's 32-bit pixel
 * buffer. The side and modules from encodeServerCode go to paintServerCode as they are, and a side
 * of 0 selects the red cross. codeGrid or crossGrid places the cells, and every pixel is written
 * through fill, which does the clipping.
 */
#include "main/setting/ServerCode.h"

#include <qrcodegen/qrcodegen.hpp>

#include <algorithm>
#include <stdexcept>

namespace main::setting {

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kRed = 0xFF0000;
constexpr int32_t kCrossCells = 21;

void fill(uint8_t* top, int32_t stride, int32_t width, int32_t height, int32_t left, int32_t y, int32_t side,
          uint32_t colour) {
  const int32_t x0 = std::max(left, 0);
  const int32_t x1 = std::min(left + side, width);
  const int32_t y0 = std::max(y, 0);
  const int32_t y1 = std::min(y + side, height);
  for (int32_t row = y0; row < y1; ++row) {
    // The offset is signed, so a negative stride steps back in memory as row grows.
    auto* pixels = reinterpret_cast<uint32_t*>(top + static_cast<intptr_t>(row) * stride);
    for (int32_t x = x0; x < x1; ++x) pixels[x] = colour;
  }
}

}  // namespace

int32_t encodeServerCode(const std::string& text, std::vector<uint8_t>& modules) {
  // Cleared first, so a failed encoding leaves no modules of an earlier text.
  modules.clear();
  try {
    const qrcodegen::QrCode code = qrcodegen::QrCode::encodeText(text.c_str(), qrcodegen::QrCode::Ecc::LOW);
    const int32_t side = code.getSize();
    modules.resize(static_cast<size_t>(side) * static_cast<size_t>(side));
    for (int32_t y = 0; y < side; ++y) {
      for (int32_t x = 0; x < side; ++x) {
        modules[static_cast<size_t>(y) * static_cast<size_t>(side) + static_cast<size_t>(x)] =
            code.getModule(x, y) ? 1 : 0;
      }
    }
    return side;
  } catch (const std::length_error&) {
    // Longer than the largest code holds.
    return 0;
  }
}

CodeGrid codeGrid(int32_t width, int32_t side) {
  CodeGrid grid;
  if (side <= 0 || width <= 0) return grid;
  grid.cell = width / side;
  // Width 200 and side 21 give cells of 9 and a remainder of 11, so the offset is 5. A view
  // narrower than side gets cells of 0, and then no module is painted.
  grid.offset = static_cast<int32_t>((width % side) * 0.5);
  return grid;
}

CodeGrid crossGrid(int32_t width) {
  CodeGrid grid;
  grid.cell = static_cast<int32_t>(width * 0.05);
  // For width 200 the cells of 10 span 210, so the offset is -5.
  grid.offset = static_cast<int32_t>((width - kCrossCells * grid.cell) * 0.5);
  return grid;
}

void paintServerCode(uint8_t* top, int32_t stride, int32_t width, int32_t height, int32_t side,
                     const uint8_t* modules) {
  if (!top || width <= 0 || height <= 0) return;
  // The longer edge as side covers the whole view, and fill cuts the excess.
  fill(top, stride, width, height, 0, 0, std::max(width, height), kWhite);
  if (side > 0 && modules) {
    const CodeGrid grid = codeGrid(width, side);
    for (int32_t r = 0; r < side; ++r) {
      for (int32_t c = 0; c < side; ++c) {
        if (!modules[static_cast<size_t>(r) * static_cast<size_t>(side) + static_cast<size_t>(c)]) continue;
        fill(top, stride, width, height, grid.offset + c * grid.cell, grid.offset + r * grid.cell, grid.cell, kBlack);
      }
    }
    return;
  }
  const CodeGrid grid = crossGrid(width);
  // Two diagonals, meeting in the middle cell at r = 10.
  for (int32_t r = 0; r < kCrossCells; ++r) {
    fill(top, stride, width, height, grid.offset + r * grid.cell, grid.offset + r * grid.cell, grid.cell, kRed);
    fill(top, stride, width, height, grid.offset + (kCrossCells - 1 - r) * grid.cell, grid.offset + r * grid.cell,
         grid.cell, kRed);
  }
}

}  // namespace main::setting
