// Picture tests against reference PNGs kept beside the tests: quillora_test(... PICTURES
// pictures/x.png) copies each into "pictures/" of the test's working folder. The drawn
// picture is always saved in the working folder for a person to look at; on a mismatch a
// sheet of reference | drawn | difference is saved next to it and the failure names the
// files. Test code only.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/bitmap/wBitmap32.h"
#include "platform/document/ZlibPngCodec.h"

namespace quillora {
namespace document {
namespace testsupport {

inline bool writePngFile(const uint32_t* pixels, int width, int height, int pitch, const std::string& path) {
  ZlibPngCodec codec;
  Bytes png;
  if (!codec.encode(pixels, width, height, pitch, png).ok()) return false;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const size_t size = static_cast<size_t>(png.size());
  const bool written = std::fwrite(png.data(), 1, size, file) == size;
  return std::fclose(file) == 0 && written;
}

inline bool writePngFile(const bitmap::wBitmap32& picture, const std::string& path) {
  return writePngFile(picture.row(0), picture.width(), picture.height(), picture.pitch(), path);
}

// Decodes a PNG file; false when it is missing or not a picture.
inline bool readPngFile(const std::string& path, PngPicture& out) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  std::vector<uint8_t> bytes;
  uint8_t chunk[65536];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
  std::fclose(file);
  ZlibPngCodec codec;
  return codec.decode(bytes.data(), static_cast<int32_t>(bytes.size()), out) == PngCodec::Decoded::kPicture;
}

inline std::string inWorkingFolder(const std::string& name) {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::current_path(error);
  return error ? name : (folder / name).string();
}

inline std::string hexPixel(uint32_t argb) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(argb));
  return text;
}

// Reference, drawn and difference side by side, 4 pixels of grey between them. The
// difference shows the reference in pale grey and every differing pixel in red.
inline bool writeComparison(const PngPicture& reference, const bitmap::wBitmap32& drawn, const std::string& path) {
  const int gap = 4;
  const int w = std::max(reference.width, drawn.width()), h = std::max(reference.height, drawn.height());
  const int width = 3 * w + 2 * gap;
  std::vector<uint32_t> sheet(static_cast<size_t>(width) * static_cast<size_t>(h), 0xFF808080u);
  auto at = [&](int x, int y) -> uint32_t& { return sheet[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; };
  auto referenceAt = [&](int x, int y, uint32_t& p) {
    if (x >= reference.width || y >= reference.height) return false;
    p = reference.pixels[static_cast<size_t>(y) * static_cast<size_t>(reference.width) + static_cast<size_t>(x)];
    return true;
  };
  auto drawnAt = [&](int x, int y, uint32_t& p) {
    if (x >= drawn.width() || y >= drawn.height()) return false;
    p = drawn.row(y)[x];
    return true;
  };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint32_t r = 0, d = 0;
      const bool hasR = referenceAt(x, y, r), hasD = drawnAt(x, y, d);
      if (hasR) at(x, y) = r;
      if (hasD) at(w + gap + x, y) = d;
      uint32_t diff = 0xFFFF0000u;
      if (hasR && hasD && r == d) {
        const uint32_t grey = 0xC0 + (((r >> 16 & 0xFF) + (r >> 8 & 0xFF) + (r & 0xFF)) / 3) / 4;
        diff = 0xFF000000u | grey << 16 | grey << 8 | grey;
      }
      at(2 * (w + gap) + x, y) = diff;
    }
  }
  return writePngFile(sheet.data(), width, h, width, path);
}

// Compares picture, pixel for pixel, with the reference pictures/<reference>; saves it as
// savedAs (by default the reference's name) in the working folder.
inline ::testing::AssertionResult looksLikeReference(const bitmap::wBitmap32& picture, const std::string& reference,
                                                     std::string savedAs = std::string()) {
  if (savedAs.empty()) savedAs = reference;
  const std::string drawnPath = inWorkingFolder(savedAs);
  const std::string referencePath = inWorkingFolder("pictures/" + reference);
  if (!writePngFile(picture, drawnPath)) return ::testing::AssertionFailure() << "cannot save " << drawnPath;
  PngPicture expected;
  if (!readPngFile(referencePath, expected)) {
    return ::testing::AssertionFailure() << "no reference picture " << referencePath << "; the drawn picture is "
                                         << drawnPath << " (put it in the test's pictures/ folder once it is right)";
  }
  int differing = 0, firstX = -1, firstY = -1;
  uint32_t firstDrawn = 0, firstExpected = 0;
  const bool sameSize = expected.width == picture.width() && expected.height == picture.height();
  if (sameSize) {
    for (int y = 0; y < picture.height(); ++y) {
      for (int x = 0; x < picture.width(); ++x) {
        const uint32_t d = picture.row(y)[x];
        const uint32_t e = expected.pixels[static_cast<size_t>(y) * static_cast<size_t>(expected.width) + static_cast<size_t>(x)];
        if (d == e) continue;
        if (differing++ == 0) {
          firstX = x;
          firstY = y;
          firstDrawn = d;
          firstExpected = e;
        }
      }
    }
    if (differing == 0) return ::testing::AssertionSuccess();
  }
  const size_t dot = savedAs.rfind('.');
  const std::string comparisonPath = inWorkingFolder(savedAs.substr(0, dot) + "_compared.png");
  const bool compared = writeComparison(expected, picture, comparisonPath);
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  if (sameSize) {
    failure << savedAs << " differs from its reference at " << differing << " of " << picture.width() * picture.height()
            << " pixels, first at (" << firstX << ", " << firstY << "): drawn " << hexPixel(firstDrawn) << ", expected "
            << hexPixel(firstExpected);
  } else {
    failure << savedAs << " is " << picture.width() << " x " << picture.height() << ", its reference "
            << expected.width << " x " << expected.height;
  }
  failure << "\n  drawn:     " << drawnPath << "\n  reference: " << referencePath;
  if (compared) {
    failure << "\n  side by side (reference | drawn | difference in red): " << comparisonPath;
  } else {
    failure << "\n  (cannot save the comparison " << comparisonPath << ")";
  }
  return failure;
}

}  // namespace testsupport
}  // namespace document
}  // namespace quillora
