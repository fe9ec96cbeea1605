// Pixels of two renders of one page side by side: the engine's 32-bit pixels as RGB,
// quarter turns, PPM files, and the rule by which two renders agree.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quillora::pdf::testsupport {

struct RgbImage {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> rgb;  // top-down rows, 3 bytes a pixel
  uint32_t at(int32_t x, int32_t y) const;
};
// The engine's 0x00RRGGBB pixels (top-down, tight rows) as an RgbImage.
RgbImage fromEnginePixels(const uint8_t* bits, int32_t width, int32_t height);
// The image turned by quarter turns clockwise.
RgbImage turned(const RgbImage& image, int32_t quarterTurns);

struct PixelSpot {
  int32_t x, y;
  uint32_t rgb;  // the flat colour expected there
};
struct PixelRuleResult {
  bool sizesEqual = false;
  double meanDifference = 0;         // over every channel of every pixel
  std::vector<std::string> failures; // spots outside +-4, with their values
  bool agrees() const { return sizesEqual && failures.empty() && meanDifference < 12; }
};
// Two renders of one page agree when they have one size, every spot of a flat area is
// within 4 per channel of its colour in both, and the mean difference is below 12.
PixelRuleResult pixelRule(const RgbImage& engine, const RgbImage& reference,
                          const std::vector<PixelSpot>& spots);

// A binary PPM (P6) as pdftoppm writes it; empty when it is not one.
RgbImage readPpm(const std::string& bytes);
std::string writePpm(const RgbImage& image);

}  // namespace quillora::pdf::testsupport
