/*
 * Builds PNG files in memory as byte strings, appending the signature, the IHDR chunk and then the
 * remaining chunks in file order. Both public functions start from header and end with an empty
 * IEND chunk; makePng puts the compressed rows between them.
 */
#include "reader/testsupport/PngFixture.h"

#include <zlib.h>

#include "reader/testsupport/PdfFixtureWriter.h"

namespace quillora::pdf::testsupport {

namespace {

void put32(std::string& out, uint32_t value) {
  // High byte first, as PNG wants its integers; this also lays a 0xRRGGBBAA pixel out as R, G, B,
  // A.
  out += static_cast<char>(value >> 24);
  out += static_cast<char>(value >> 16);
  out += static_cast<char>(value >> 8);
  out += static_cast<char>(value);
}

void chunk(std::string& out, const char* type, const std::string& data) {
  put32(out, static_cast<uint32_t>(data.size()));
  std::string typed = std::string(type, 4) + data;
  out += typed;
  // The checksum covers the type and the data but not the length before them.
  put32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
}

std::string header(int32_t width, int32_t height) {
  std::string out = "\x89PNG\r\n\x1a\n";
  std::string ihdr;
  put32(ihdr, static_cast<uint32_t>(width));
  put32(ihdr, static_cast<uint32_t>(height));
  // The explicit length keeps the zero bytes, which would otherwise end the string early.
  ihdr += std::string("\x08\x06\x00\x00\x00", 5);
  chunk(out, "IHDR", ihdr);
  return out;
}

}  // namespace

std::string makePng(int32_t width, int32_t height, const std::vector<uint32_t>& rgba) {
  std::string out = header(width, height);
  std::string raw;
  raw.reserve(static_cast<size_t>(height) * (static_cast<size_t>(width) * 4 + 1));
  for (int32_t y = 0; y < height; ++y) {
    // Each row opens with filter byte 0, meaning unfiltered, so a 2 x 2 picture gives 2 * (2 * 4 +
    // 1) = 18 raw bytes.
    raw += '\0';
    for (int32_t x = 0; x < width; ++x) put32(raw, rgba[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]);
  }
  chunk(out, "IDAT", flate(raw));
  chunk(out, "IEND", "");
  return out;
}

std::string pngHeaderOnly(int32_t width, int32_t height) {
  std::string out = header(width, height);
  chunk(out, "IEND", "");
  return out;
}

}  // namespace quillora::pdf::testsupport
