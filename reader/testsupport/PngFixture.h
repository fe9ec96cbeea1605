// PNG files for the annotated save's tests: RGBA pictures written with zlib, and broken
// ones (not a PNG, 0 x 0, larger than the picture limits).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quillora::pdf::testsupport {

// An 8-bit RGBA PNG of width x height; `rgba` holds top-down rows of 0xRRGGBBAA.
std::string makePng(int32_t width, int32_t height, const std::vector<uint32_t>& rgba);

// A sound PNG header claiming width x height, followed by no image data.
std::string pngHeaderOnly(int32_t width, int32_t height);

}  // namespace quillora::pdf::testsupport
