/*
 * Checks a PNG's first 33 bytes in order of trust: signature, chunk length and type, checksum,
 * field values, and last the size limits. The first check that fails decides the result, and the
 * output is filled only when all have passed.
 */
#include "classlib/PngHeader.h"

#include <zlib.h>

#include <cstring>

namespace quillora {

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr int32_t kHeaderChunkAt = 8;
constexpr uint32_t kHeaderBodySize = 13;
// Signature, then the header chunk: length, type, 13 bytes of body, CRC.
constexpr int32_t kHeaderEnd = kHeaderChunkAt + 4 + 4 + kHeaderBodySize + 4;
static_assert(kHeaderEnd == kPngHeaderBytes, "the header's bytes");

// Each byte is widened to unsigned 32 bits before shifting, as a top byte of 0x80 or more would
// overflow a signed int.
uint32_t getUInt32BE(const uint8_t* p, int at) {
  return uint32_t{p[at]} << 24 | uint32_t{p[at + 1]} << 16 | uint32_t{p[at + 2]} << 8 | p[at + 3];
}

// Palette indexes go up to 8 bits, and the types with several samples per pixel need 8 or 16.
bool validDepth(uint8_t colorType, uint8_t depth) {
  switch (colorType) {
    case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6: return depth == 8 || depth == 16;
    default: return false;
  }
}

}  // namespace

PngHeaderCheck readPngHeader(const uint8_t* data, int32_t size, PngHeader& out) {
  // Clears what an earlier call left, so every failure returns a header of zeros.
  out = PngHeader();
  if (!data || size < static_cast<int32_t>(sizeof kSignature) ||
      std::memcmp(data, kSignature, sizeof kSignature) != 0) {
    return PngHeaderCheck::kNotPng;
  }
  if (size < kHeaderEnd) return PngHeaderCheck::kNotPng;
  const uint8_t* chunk = data + kHeaderChunkAt;
  if (getUInt32BE(chunk, 0) != kHeaderBodySize || std::memcmp(chunk + 4, "IHDR", 4) != 0) {
    return PngHeaderCheck::kNotPng;
  }
  const uint8_t* typeAndBody = chunk + 4;
  // The checksum follows length, type and body: 4 + 4 + 13 puts it at offset 21 of the chunk, byte
  // 29 of the file.
  const uint32_t crc = getUInt32BE(chunk, 8 + kHeaderBodySize);
  // The checksum covers type and body, 17 bytes, but not the length field.
  if (crc32(crc32(0, nullptr, 0), typeAndBody, 4 + kHeaderBodySize) != crc) return PngHeaderCheck::kBadHeader;

  const uint8_t* body = chunk + 8;
  const uint32_t width = getUInt32BE(body, 0);
  const uint32_t height = getUInt32BE(body, 4);
  const uint8_t depth = body[8];
  const uint8_t colorType = body[9];
  // Compression and filter method 0 are the only ones defined; interlace 0 or 1 (Adam7).
  if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu || !validDepth(colorType, depth) ||
      body[10] != 0 || body[11] != 0 || body[12] > 1) {
    return PngHeaderCheck::kBadHeader;
  }
  // Both sides may pass and the area still fail: 8192 x 2048 is exactly 2^24 pixels and allowed,
  // 8192 x 4096 is not.
  if (!pictureSizeAllowed(width, height)) return PngHeaderCheck::kTooLarge;
  out.width = static_cast<int32_t>(width);
  out.height = static_cast<int32_t>(height);
  out.depth = depth;
  out.colorType = colorType;
  out.interlaced = body[12] == 1;
  return PngHeaderCheck::kOk;
}

}  // namespace quillora
