// Helpers of the PNG codec tests: PNG files built chunk by chunk in code. Test code only.
#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <vector>

namespace quillora {
namespace document {
namespace testsupport {

using ByteVector = std::vector<uint8_t>;

inline void putBE32(ByteVector& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// One chunk: length, type, body, CRC of type and body.
inline void addChunk(ByteVector& png, const char* type, const ByteVector& body) {
  putBE32(png, static_cast<uint32_t>(body.size()));
  ByteVector typed(type, type + 4);
  typed.insert(typed.end(), body.begin(), body.end());
  png.insert(png.end(), typed.begin(), typed.end());
  putBE32(png, static_cast<uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
}

inline ByteVector header(uint32_t width, uint32_t height, uint8_t depth, uint8_t colorType, uint8_t interlace = 0) {
  ByteVector h;
  putBE32(h, width);
  putBE32(h, height);
  h.insert(h.end(), {depth, colorType, 0, 0, interlace});
  return h;
}

inline ByteVector deflated(const ByteVector& raw) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  ByteVector out(size);
  EXPECT_EQ(compress(out.data(), &size, raw.data(), static_cast<uLong>(raw.size())), Z_OK);
  out.resize(size);
  return out;
}

struct Extra {
  const char* type;
  ByteVector body;
};

// A PNG file of the given header, extra chunks before the image data, and scanlines
// (filter bytes included) as they are to be inflated.
inline ByteVector makePngOfImageData(const ByteVector& ihdr, const ByteVector& imageData,
                              const std::vector<Extra>& extras = {}) {
  ByteVector png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  addChunk(png, "IHDR", ihdr);
  for (const Extra& e : extras) addChunk(png, e.type, e.body);
  addChunk(png, "IDAT", imageData);
  addChunk(png, "IEND", {});
  return png;
}

inline ByteVector makePng(const ByteVector& ihdr, const ByteVector& scanlines, const std::vector<Extra>& extras = {}) {
  return makePngOfImageData(ihdr, deflated(scanlines), extras);
}


// A black 8-bit grey picture of width x height, as small a file as deflate makes it.
inline ByteVector blackPng(uint32_t width, uint32_t height) {
  return makePng(header(width, height, 8, 0), ByteVector((size_t{width} + 1) * height, 0));
}

}  // namespace testsupport
}  // namespace document
}  // namespace quillora
