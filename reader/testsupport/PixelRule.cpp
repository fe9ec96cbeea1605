/*
 * Brings two renders into one form, tightly packed RGB bytes, and measures how far apart they are.
 * Pixels come in through readPpm or fromEnginePixels, can be rotated by turned, and go to
 * pixelRule. The size check there has to come first, because the byte loop and the spot lookups
 * use the same positions in both images.
 */
#include "reader/testsupport/PixelRule.h"

#include <cstdio>
#include <cstdlib>

namespace quillora::pdf::testsupport {

uint32_t RgbImage::at(int32_t x, int32_t y) const {
  // In an image 10 pixels wide, (2, 1) starts at byte (1 * 10 + 2) * 3 = 36. Nothing is
  // range-checked, so the caller must keep x and y inside the image.
  const uint8_t* p = &rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3];
  return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
}

RgbImage readPpm(const std::string& ppm) {
  RgbImage image;
  int w = 0, h = 0, max = 0, consumed = 0;
  // %n is not counted in sscanf's result, so 3 means that all the numbers were read.
  if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &w, &h, &max, &consumed) != 3 || w <= 0 || h <= 0) return image;
  // One whitespace byte separates the header from the pixels: for "P6\n2 1\n255\n", consumed is 10
  // and the pixels start at 11.
  size_t start = static_cast<size_t>(consumed) + 1;
  size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 3;
  // Tested before image is filled, so a truncated file gives the empty image and no partial one.
  if (ppm.size() < start + bytes) return image;
  image.width = w;
  image.height = h;
  image.rgb.assign(ppm.begin() + static_cast<std::ptrdiff_t>(start),
                   ppm.begin() + static_cast<std::ptrdiff_t>(start + bytes));
  return image;
}

std::string writePpm(const RgbImage& image) {
  std::string out = "P6\n" + std::to_string(image.width) + " " + std::to_string(image.height) + "\n255\n";
  out.append(image.rgb.begin(), image.rgb.end());
  return out;
}

RgbImage fromEnginePixels(const uint8_t* bits, int32_t width, int32_t height) {
  RgbImage image;
  image.width = width;
  image.height = height;
  image.rgb.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  for (size_t i = 0; i < static_cast<size_t>(width) * static_cast<size_t>(height); ++i) {
    // The 0x00RRGGBB value lies in memory blue first, so red is byte 2 and blue is byte 0.
    image.rgb[i * 3] = bits[i * 4 + 2];
    image.rgb[i * 3 + 1] = bits[i * 4 + 1];
    image.rgb[i * 3 + 2] = bits[i * 4];
  }
  return image;
}

RgbImage turned(const RgbImage& image, int32_t quarterTurns) {
  RgbImage out = image;
  // Brings any count into 0 to 3, negative ones too: -1 becomes 3 clockwise turns and 5 becomes 1.
  for (int32_t t = 0; t < ((quarterTurns % 4) + 4) % 4; ++t) {
    RgbImage next;
    next.width = out.height;
    next.height = out.width;
    next.rgb.resize(out.rgb.size());
    for (int32_t y = 0; y < out.height; ++y) {
      for (int32_t x = 0; x < out.width; ++x) {
        // Clockwise: (x, y) goes to (height - 1 - y, x).
        size_t from = (static_cast<size_t>(y) * static_cast<size_t>(out.width) + static_cast<size_t>(x)) * 3;
        size_t to = (static_cast<size_t>(x) * static_cast<size_t>(next.width) +
                     static_cast<size_t>(out.height - 1 - y)) * 3;
        for (int c = 0; c < 3; ++c) next.rgb[to + static_cast<size_t>(c)] = out.rgb[from + static_cast<size_t>(c)];
      }
    }
    out = next;
  }
  return out;
}

PixelRuleResult pixelRule(const RgbImage& engine, const RgbImage& reference, const std::vector<PixelSpot>& spots) {
  PixelRuleResult result;
  // The width test keeps two empty images, such as two failed reads, from passing as equal; it
  // also keeps the mean from dividing by zero.
  result.sizesEqual = engine.width == reference.width && engine.height == reference.height && engine.width > 0;
  if (!result.sizesEqual) return result;
  uint64_t sum = 0;
  for (size_t i = 0; i < engine.rgb.size(); ++i) sum += static_cast<uint64_t>(std::abs(engine.rgb[i] - reference.rgb[i]));
  result.meanDifference = static_cast<double>(sum) / static_cast<double>(engine.rgb.size());
  auto near = [](uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8)
      if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 4) return false;
    return true;
  };
  for (const PixelSpot& spot : spots) {
    uint32_t a = engine.at(spot.x, spot.y), b = reference.at(spot.x, spot.y);
    // Both renders are held to the expected colour, so two that share the same wrong colour still
    // fail.
    if (!near(a, spot.rgb) || !near(b, spot.rgb)) {
      char text[96];
      std::snprintf(text, sizeof text, "(%d, %d) want %06X, engine %06X, pdftoppm %06X", spot.x, spot.y, spot.rgb, a, b);
      result.failures.push_back(text);
    }
  }
  return result;
}

}  // namespace quillora::pdf::testsupport
