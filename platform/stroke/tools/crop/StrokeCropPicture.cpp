// The crop tool's work on pictures: snapping the rectangle to the background's content,
// and turning the cut picture's background colour transparent.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

#include "platform/stroke/tools/crop/StrokeCrop.h"

namespace quillora {
namespace stroke {
namespace {

// The sample: every 8th pixel of every 8th row, from the first pixel of the first row.
constexpr int kSampleStep = 8;

int channel(uint32_t pixel, int shift) { return static_cast<int>(pixel >> shift & 0xFF); }

// The 12-bit key of a colour's high nibbles (red, green, blue), and of its low ones.
int highKey(uint32_t p) { return static_cast<int>((p >> 20 & 0xF) << 8 | (p >> 12 & 0xF) << 4 | (p >> 4 & 0xF)); }
int lowKey(uint32_t p) { return static_cast<int>((p >> 16 & 0xF) << 8 | (p >> 8 & 0xF) << 4 | (p & 0xF)); }

// The first bin with the highest count.
int fullestBin(const std::array<int, 4096>& bins) {
  return static_cast<int>(std::max_element(bins.begin(), bins.end()) - bins.begin());
}

}  // namespace

bool StrokeCrop::snapToContent(const bitmap::wBitmap32& source, int32_t ax, int32_t ay, int32_t cx, int32_t cy,
                               IRect& snapped) {
  const int32_t width = source.width(), height = source.height();
  if (!source.pixels() || width <= 0 || height <= 0) return false;
  const int32_t left0 = std::max(std::min(ax, cx), 0), right0 = std::min(std::max(ax, cx), width - 1);
  const int32_t top0 = std::max(std::min(ay, cy), 0), bottom0 = std::min(std::max(ay, cy), height - 1);
  if (left0 > right0 || top0 > bottom0) return false;
  const int32_t w = right0 - left0, h = bottom0 - top0;

  const auto plainRow = [&](int32_t y) {
    const uint32_t* row = source.row(y);
    return std::all_of(row + left0, row + right0 + 1, [&](uint32_t p) { return p == row[left0]; });
  };
  const auto plainColumn = [&](int32_t x) {
    const uint32_t first = source.row(top0)[x];
    for (int32_t y = top0 + 1; y <= bottom0; ++y) {
      if (source.row(y)[x] != first) return false;
    }
    return true;
  };
  int32_t top = top0, bottom = bottom0, left = left0, right = right0;
  for (int32_t y = top0; y >= std::max(top0 - h, 0); --y) {
    if (plainRow(y)) {
      top = y;
      break;
    }
  }
  for (int32_t y = bottom0; y <= std::min(bottom0 + h, height - 1); ++y) {
    if (plainRow(y)) {
      bottom = y;
      break;
    }
  }
  for (int32_t x = left0; x >= std::max(left0 - w, 0); --x) {
    if (plainColumn(x)) {
      left = x;
      break;
    }
  }
  for (int32_t x = right0; x <= std::min(right0 + w, width - 1); ++x) {
    if (plainColumn(x)) {
      right = x;
      break;
    }
  }
  snapped = IRect(left, top, right, bottom);
  return true;
}

bool StrokeCrop::makeBackgroundTransparent(bitmap::wBitmap32& picture, int32_t backgroundColour) {
  const int width = picture.width(), height = picture.height();
  if (!picture.pixels() || width <= 0 || height <= 0) return false;
  std::array<int, 4096> bins{};
  int samples = 0;
  for (int y = 0; y < height; y += kSampleStep) {
    const uint32_t* row = picture.row(y);
    for (int x = 0; x < width; x += kSampleStep) {
      ++bins[static_cast<size_t>(highKey(row[x]))];
      ++samples;
    }
  }
  const int group = fullestBin(bins);
  const int red = (group >> 8) << 4, green = (group >> 4 & 0xF) << 4, blue = (group & 0xF) << 4;
  const uint32_t background = static_cast<uint32_t>(backgroundColour);
  if (bins[static_cast<size_t>(group)] <= samples / 4 || std::abs(channel(background, 0) - red) >= 0x60 ||
      std::abs(channel(background, 8) - green) >= 0x60 || std::abs(channel(background, 16) - blue) >= 0x60) {
    return false;
  }
  // The exact colour: the most frequent low nibbles within that group.
  std::array<int, 4096> lowBins{};
  for (int y = 0; y < height; y += kSampleStep) {
    const uint32_t* row = picture.row(y);
    for (int x = 0; x < width; x += kSampleStep) {
      if (highKey(row[x]) == group) ++lowBins[static_cast<size_t>(lowKey(row[x]))];
    }
  }
  const int low = fullestBin(lowBins);
  const int kr = red | low >> 8, kg = green | (low >> 4 & 0xF), kb = blue | (low & 0xF);

  for (int y = 0; y < height; ++y) {
    uint32_t* row = picture.row(y);
    for (int x = 0; x < width; ++x) {
      const uint32_t p = row[x];
      const int r = channel(p, 16), g = channel(p, 8), b = channel(p, 0);
      const int a = std::max({std::abs(kr - r), std::abs(kg - g), std::abs(kb - b)});
      if (a == 0) {
        row[x] = p & 0xFFFFFF;
        continue;
      }
      // The colour that, composed at alpha a over the background, gives the pixel back.
      const auto unmix = [&](int k, int c) { return static_cast<uint32_t>(std::clamp(k - (k - c) * 255 / a, 0, 255)); };
      row[x] = static_cast<uint32_t>(a) << 24 | unmix(kr, r) << 16 | unmix(kg, g) << 8 | unmix(kb, b);
    }
  }
  return true;
}

}  // namespace stroke
}  // namespace quillora
