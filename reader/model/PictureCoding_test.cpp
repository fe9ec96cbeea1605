// The save's picture codings read back with zlib: the PNG's chunks and rows, and the two
// planes, against the pixels they came from.
#include "reader/model/PictureCoding.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

namespace reader::model {
namespace {

// Assembles a big-endian number, the byte order PNG uses for lengths, sizes and CRCs. The bytes
// are widened to uint32_t before the shift, since a byte of 0x80 or more shifted by 24 would not
// fit a signed int.
uint32_t be32(const uint8_t* at) {
  return (uint32_t{at[0]} << 24) | (uint32_t{at[1]} << 16) | (uint32_t{at[2]} << 8) | at[3];
}

std::vector<uint8_t> inflated(const std::vector<uint8_t>& data, size_t expected) {
  // One byte more than expected, so that a stream one byte too long shows up as a wrong size in
  // the caller's check; a still longer one fails in uncompress.
  std::vector<uint8_t> out(expected + 1);
  uLongf size = static_cast<uLongf>(out.size());
  EXPECT_EQ(uncompress(out.data(), &size, data.data(), static_cast<uLong>(data.size())), Z_OK);
  out.resize(size);
  return out;
}

struct Chunk {
  std::string type;
  std::vector<uint8_t> data;
};

// The chunks after the signature, each with its CRC checked.
std::vector<Chunk> chunksOf(const std::vector<uint8_t>& png) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<Chunk> chunks;
  if (png.size() < 8 || !std::equal(kSignature, kSignature + 8, png.begin())) {
    ADD_FAILURE() << "no PNG signature";
    return chunks;
  }
  // A chunk takes 12 bytes besides its data: length, type and CRC, 4 bytes each. The length counts
  // the data alone.
  for (size_t at = 8; at + 12 <= png.size();) {
    const uint32_t size = be32(&png[at]);
    if (at + 12 + size > png.size()) {
      ADD_FAILURE() << "a chunk runs past the end";
      break;
    }
    // The CRC covers the type and the data but not the length field, hence the start at at + 4 and
    // the 4 extra bytes.
    const uLong crc = crc32(0, &png[at + 4], 4 + size);
    EXPECT_EQ(be32(&png[at + 8 + size]), static_cast<uint32_t>(crc));
    chunks.push_back({std::string(reinterpret_cast<const char*>(&png[at + 4]), 4),
                      std::vector<uint8_t>(png.begin() + static_cast<long>(at) + 8,
                                           png.begin() + static_cast<long>(at + 8 + size))});
    at += 12 + size;
  }
  return chunks;
}

// A picture as the save draws it: transparent, with ink in several colours, soft edges,
// rows without ink (the last one too) and a padded pitch whose extra words must not show.
std::vector<uint32_t> inkPicture(int32_t width, int32_t height, int32_t pitch) {
  // The loops below overwrite the pixels inside the width, so this value survives just in the
  // padding. With width 37 and pitch 40 that is 3 words a row, and a coder that ignored the pitch
  // would pick them up.
  std::vector<uint32_t> words(static_cast<size_t>(pitch) * static_cast<size_t>(height), 0xDEADBEEF);
  for (int32_t y = 0; y < height; ++y) {
    const bool empty = y % 5 == 1 || y == height - 1;
    for (int32_t x = 0; x < width; ++x) {
      uint32_t v = 0;
      if (empty) {
        words[static_cast<size_t>(y) * static_cast<size_t>(pitch) + static_cast<size_t>(x)] = 0;
        continue;
      }
      if ((x + y) % 97 < 5) v = 0xFF0000FFu;
      // Later rules win over earlier ones. The alpha here follows x: column 10 gets 70, and column
      // 0 gets 0 while keeping its colour, so a pixel can be fully transparent and still have
      // colour bytes to preserve.
      if (x % 61 == y % 53) v = (static_cast<uint32_t>(x * 7 % 256) << 24) | 0x00FF8000u;
      if (y == height / 2) v = 0x80123456u;
      words[static_cast<size_t>(y) * static_cast<size_t>(pitch) + static_cast<size_t>(x)] = v;
    }
  }
  return words;
}

// Codes a small picture with a padded pitch and a large one without padding, then compares the
// decoded bytes with the source words directly. No alpha multiplication is expected: 0x80123456
// must come back as 12 34 56 with alpha 80.
TEST(PictureCoding, ThePngAndThePlanesHoldThePixels) {
  for (auto [width, height, pitch] : {std::tuple{37, 23, 40}, std::tuple{1920, 2484, 1920}}) {
    const std::vector<uint32_t> words = inkPicture(width, height, pitch);
    CodedPicture coded;
    ASSERT_TRUE(codePicture(words.data(), width, height, pitch, coded)) << width;
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);

    std::vector<Chunk> chunks = chunksOf(coded.png);
    // Exactly three chunks means the compressed rows sit in a single IDAT, which is why chunks[1]
    // alone is inflated below.
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].type, "IHDR");
    ASSERT_EQ(chunks[0].data.size(), 13u);
    EXPECT_EQ(be32(&chunks[0].data[0]), static_cast<uint32_t>(width));
    EXPECT_EQ(be32(&chunks[0].data[4]), static_cast<uint32_t>(height));
    EXPECT_EQ(std::vector<uint8_t>(chunks[0].data.begin() + 8, chunks[0].data.end()),
              (std::vector<uint8_t>{8, 6, 0, 0, 0}));
    EXPECT_EQ(chunks[1].type, "IDAT");
    EXPECT_EQ(chunks[2].type, "IEND");
    EXPECT_TRUE(chunks[2].data.empty());

    // A PNG row starts with a filter byte, followed by four bytes a pixel: 149 bytes for width 37.
    const size_t rowBytes = 1 + 4 * static_cast<size_t>(width);
    const std::vector<uint8_t> rows = inflated(chunks[1].data, rowBytes * static_cast<size_t>(height));
    const std::vector<uint8_t> colour = inflated(coded.colour, pixels * 3);
    const std::vector<uint8_t> alpha = inflated(coded.alpha, pixels);
    // These sizes must hold before the loops index the three buffers, so a mismatch ends the test
    // here.
    ASSERT_EQ(rows.size(), rowBytes * static_cast<size_t>(height));
    ASSERT_EQ(colour.size(), pixels * 3);
    ASSERT_EQ(alpha.size(), pixels);
    // Mismatches are counted and reported once, as the large picture has more than four million
    // pixels.
    size_t wrong = 0;
    for (int32_t y = 0; y < height; ++y) {
      const uint8_t* row = &rows[static_cast<size_t>(y) * rowBytes];
      if (row[0] != 0) ++wrong;
      for (int32_t x = 0; x < width; ++x) {
        // The source is indexed by pitch, the planes by width, as they are packed without padding.
        const uint32_t v = words[static_cast<size_t>(y) * static_cast<size_t>(pitch) + static_cast<size_t>(x)];
        const size_t i = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
        const uint8_t r = static_cast<uint8_t>(v >> 16), g = static_cast<uint8_t>(v >> 8), b = static_cast<uint8_t>(v),
                      a = static_cast<uint8_t>(v >> 24);
        const uint8_t* p = row + 1 + 4 * static_cast<size_t>(x);
        if (p[0] != r || p[1] != g || p[2] != b || p[3] != a) ++wrong;
        if (colour[3 * i] != r || colour[3 * i + 1] != g || colour[3 * i + 2] != b || alpha[i] != a) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0u) << width << " x " << height;
  }
}

// Covers a null picture, empty and negative sizes, a pitch below the width and a width of 9000.
// The buffer holds 9000 words, enough for that widest case.
TEST(PictureCoding, PicturesOutsideTheLimitsAreRefused) {
  const std::vector<uint32_t> words(9000, 0);
  struct Case {
    const uint32_t* pixels;
    int32_t width, height, pitch;
  } cases[] = {
      {nullptr, 10, 10, 10},     {words.data(), 0, 10, 10},     {words.data(), 10, 0, 10},
      {words.data(), 10, 10, 9}, {words.data(), 9000, 1, 9000}, {words.data(), -5, 10, 10},
  };
  for (const Case& c : cases) {
    CodedPicture coded;
    // Stale bytes put in beforehand show that a refusal also clears the output.
    coded.png.assign(3, 1);
    EXPECT_FALSE(codePicture(c.pixels, c.width, c.height, c.pitch, coded)) << c.width << " x " << c.height;
    EXPECT_TRUE(coded.png.empty() && coded.colour.empty() && coded.alpha.empty());
  }
}

}  // namespace
}  // namespace reader::model
