/*
 * Feeds the codec PNG files assembled in memory and compares the decoded pixels, as ARGB words,
 * with values worked out without the decoder. The filter and interlace tests share one formula:
 * sampleOf supplies the bytes that filteredRows turns into scanlines, and argbOf gives the words
 * expected back. The other tests cover the round trip, colour types, damaged input and size
 * limits, and several check that a refusal clears the output.
 */
#include "platform/document/ZlibPngCodec.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/bitmap/BitmapTestSupport.h"
#include "platform/document/PngTestSupport.h"

namespace quillora {
namespace document {
namespace {

using bitmap::testsupport::TraceRecorder;
using testsupport::addChunk;
using testsupport::ByteVector;
using testsupport::deflated;
using testsupport::Extra;
using testsupport::header;
using testsupport::makePng;
using testsupport::blackPng;
using testsupport::makePngOfImageData;

PngCodec::Decoded decode(const ByteVector& png, PngPicture& out, int64_t maxPixels = kMaxPicturePixels) {
  ZlibPngCodec codec(maxPixels);
  return codec.decode(png.data(), static_cast<int32_t>(png.size()), out);
}

// Decoded rows lie without padding, so width * height words are the whole picture. Call it after
// decode gave kPicture, when the pixels exist.
std::vector<uint32_t> pixelsOf(const PngPicture& p) {
  return std::vector<uint32_t>(p.pixels.get(), p.pixels.get() + static_cast<size_t>(p.width) * p.height);
}

TEST(ZlibPngCodec, RoundTripsStraightArgbWithAlpha) {
  // Rows two words apart in memory, the picture one word wide: the pitch is honoured.
  const uint32_t rows[] = {0x80FF0000u, 0xDEADBEEFu, 0x00000000u, 0xDEADBEEFu, 0xFF0000FFu, 0xDEADBEEFu};
  ZlibPngCodec codec;
  Bytes png;
  ASSERT_TRUE(codec.encode(rows, 1, 3, 2, png).ok());
  ASSERT_GT(png.size(), 8);
  // IHDR: 1 x 3, 8 bits, colour type 6 (RGBA).
  EXPECT_EQ(png.data()[16 + 3], 1);
  // The header's data starts at byte 16, after the 8-byte signature, a 4-byte length and a 4-byte
  // type. Width and height take four bytes each, high byte first, so a small value shows in the
  // last one.
  EXPECT_EQ(png.data()[20 + 3], 3);
  EXPECT_EQ(png.data()[24], 8);
  EXPECT_EQ(png.data()[25], 6);

  PngPicture back;
  ASSERT_EQ(codec.decode(png.data(), png.size(), back), PngCodec::Decoded::kPicture);
  EXPECT_EQ(back.width, 1);
  EXPECT_EQ(back.height, 3);
  EXPECT_EQ(pixelsOf(back), (std::vector<uint32_t>{0x80FF0000u, 0x00000000u, 0xFF0000FFu}));
}

TEST(ZlibPngCodec, EncodeRefusesWhatIsNoPicture) {
  const uint32_t one = 0;
  struct Case {
    const char* what;
    const uint32_t* pixels;
    int32_t width, height, pitch;
  };
  // The last case asks for 2^28 pixels where the codec is given a limit of 2^20. A single word
  // lies behind the pointer, so a refusal has to come before pixels are read.
  const Case kCases[] = {
      {"no pixels", nullptr, 1, 1, 1},
      {"zero width", &one, 0, 1, 1},
      {"negative height", &one, 1, -1, 1},
      {"pitch below width", &one, 2, 1, 1},
      {"more pixels than allowed", &one, 1 << 14, 1 << 14, 1 << 14},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    ZlibPngCodec codec(int64_t{1} << 20);
    // Starts non-empty, so the check below shows that a refused encode clears its output.
    Bytes png(5);
    const PngCodec::EncodeStatus status = codec.encode(c.pixels, c.width, c.height, c.pitch, png);
    EXPECT_EQ(status.status, ZlibPngCodec::kInvalidPicture);
    EXPECT_TRUE(png.empty());
  }
}

TEST(ZlibPngCodec, DecodesEveryColourTypeAndDepth) {
  struct Case {
    const char* what;
    ByteVector ihdr;
    ByteVector scanlines;
    std::vector<Extra> extras;
    std::vector<uint32_t> pixels;
  };
  // Each scanline starts with filter byte 0. Samples are packed from the high bits down: 0xA0 is
  // 1010 0000, so three 1-bit pixels read 1, 0, 1, and 0x19 is 00 01 10 01, palette indices 0, 1,
  // 2, 1. A 4-bit grey 5 widens to 0x55. For grey and RGB, tRNS names one colour, which keeps its
  // value with alpha 0; for a palette it lists alphas, and entries past its end stay opaque.
  const Case kCases[] = {
      {"grey, 1 bit", header(3, 1, 1, 0), {0, 0xA0}, {}, {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF}},
      {"grey, 4 bits, one value transparent",
       header(2, 1, 4, 0),
       {0, 0x5F},
       {{"tRNS", {0, 5}}},
       {0x00555555, 0xFFFFFFFF}},
      {"grey, 16 bits keeps the high byte", header(1, 1, 16, 0), {0, 0x12, 0x34}, {}, {0xFF121212}},
      {"RGB, one colour transparent",
       header(2, 1, 8, 2),
       {0, 0, 0, 255, 1, 2, 3},
       {{"tRNS", {0, 0, 0, 0, 0, 255}}},
       {0x000000FF, 0xFF010203}},
      {"RGB, 16 bits", header(1, 1, 16, 2), {0, 0xAB, 0xCD, 0x12, 0x34, 0x56, 0x78}, {}, {0xFFAB1256}},
      {"palette, 2 bits, alpha for the first entry",
       header(4, 1, 2, 3),
       {0, 0x19},
       {{"PLTE", {10, 20, 30, 40, 50, 60, 70, 80, 90}}, {"tRNS", {0x80}}},
       {0x800A141E, 0xFF28323C, 0xFF46505A, 0xFF28323C}},
      {"grey with alpha", header(1, 1, 8, 4), {0, 0x40, 0x80}, {}, {0x80404040}},
      {"RGBA, 16 bits", header(1, 1, 16, 6), {0, 1, 0, 2, 0, 3, 0, 4, 0}, {}, {0x04010203}},
      {"an unknown ancillary chunk is passed over",
       header(1, 1, 8, 0),
       {0, 7},
       {{"tEXt", {'a', 0, 'b'}}},
       {0xFF070707}},
      {"a transparency chunk the colour type does not take is ignored",
       header(1, 1, 8, 6),
       {0, 1, 2, 3, 4},
       {{"tRNS", {0, 1}}},
       {0x04010203}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    PngPicture out;
    ASSERT_EQ(decode(makePng(c.ihdr, c.scanlines, c.extras), out), PngCodec::Decoded::kPicture);
    EXPECT_EQ(pixelsOf(out), c.pixels);
  }
}

// The picture of the filter and interlace tests: 9 x 7 RGB pixels with changing values.
constexpr int kW = 9, kH = 7;
// The cast keeps the low byte: at (8, 6), channel 2, the sum 1284 becomes 4. Without the x * y
// term each row would be the first plus a constant.
uint8_t sampleOf(int x, int y, int c) { return static_cast<uint8_t>(x * 37 + y * 91 + c * 53 + x * y * 7); }
uint32_t argbOf(int x, int y) {
  return 0xFF000000u | uint32_t{sampleOf(x, y, 0)} << 16 | uint32_t{sampleOf(x, y, 1)} << 8 | sampleOf(x, y, 2);
}

// Scanlines of the pixels (x0 + i dx, y0 + j dy), each row filtered with type filter.
ByteVector filteredRows(int x0, int y0, int dx, int dy, uint8_t filter) {
  ByteVector out;
  // The unfiltered row above, zeros for the first. It lives for one call, and each interlace pass
  // makes its own, because filtering starts afresh with every pass.
  ByteVector previous;
  for (int y = y0; y < kH; y += dy) {
    ByteVector row;
    for (int x = x0; x < kW; x += dx) {
      for (int c = 0; c < 3; ++c) row.push_back(sampleOf(x, y, c));
    }
    // A pass without columns has no scanlines at all, not even filter bytes.
    if (row.empty()) break;
    if (previous.empty()) previous.assign(row.size(), 0);
    out.push_back(filter);
    for (size_t i = 0; i < row.size(); ++i) {
      // a, b and c are the same channel of the left, upper and upper-left pixels, hence the step
      // of 3 bytes; at the left edge a and c are 0. They are unfiltered values, which a decoder
      // has rebuilt by the time it needs them.
      const int a = i >= 3 ? row[i - 3] : 0, b = previous[i], c = i >= 3 ? previous[i - 3] : 0;
      const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
      // Ties go to a, then to b, and the decoder must use the same order. With a = 10, b = 20 and
      // c = 15, p is 15 and the distances are 5, 5 and 0, so c is taken.
      const int paeth = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      const int predictions[] = {0, a, b, (a + b) / 2, paeth};
      // The difference wraps modulo 256: a byte 3 predicted as 250 is stored as 9, and 9 + 250
      // gives 3 again in a byte.
      out.push_back(static_cast<uint8_t>(row[i] - predictions[filter]));
    }
    previous = row;
  }
  return out;
}

TEST(ZlibPngCodec, UndoesEachRowFilter) {
  std::vector<uint32_t> expected;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) expected.push_back(argbOf(x, y));
  }
  for (uint8_t filter = 0; filter <= 4; ++filter) {
    SCOPED_TRACE(std::string("filter ") + std::to_string(filter));
    PngPicture out;
    ASSERT_EQ(decode(makePng(header(kW, kH, 8, 2), filteredRows(0, 0, 1, 1, filter)), out),
              PngCodec::Decoded::kPicture);
    EXPECT_EQ(pixelsOf(out), expected);
  }
}

TEST(ZlibPngCodec, PlacesTheSevenInterlacePasses) {
  // Each row is x start, y start, x step, y step. On 9 x 7 pixels the passes hold 2, 1, 3, 4, 10,
  // 16 and 27 pixels, 63 in all, so each pixel comes exactly once.
  const int passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                            {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  ByteVector scanlines;
  for (const auto& p : passes) {
    const ByteVector rows = filteredRows(p[0], p[1], p[2], p[3], 4);
    scanlines.insert(scanlines.end(), rows.begin(), rows.end());
  }
  PngPicture out;
  ASSERT_EQ(decode(makePng(header(kW, kH, 8, 2, 1), scanlines), out), PngCodec::Decoded::kPicture);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) ASSERT_EQ(out.pixels[y * kW + x], argbOf(x, y)) << x << ", " << y;
  }
}

TEST(ZlibPngCodec, RefusesDamagedFilesWithoutTouchingMemoryItDoesNotOwn) {
  // The byte positions used below: the signature is 0 to 7, the header chunk 8 to 32 with its CRC
  // from 29, and the length of the image data chunk starts at 33.
  const ByteVector good = makePng(header(2, 1, 8, 0), {0, 1, 2});
  // The file with the bits of mask flipped in byte at.
  auto flipped = [&](size_t at, uint8_t mask) {
    ByteVector png = good;
    png[at] ^= mask;
    return png;
  };
  ByteVector notZlib = deflated({0, 1, 2});
  // The low four bits of a zlib stream's first byte are 8, for deflate; flipping them leaves 7.
  notZlib[0] ^= 0xFF;
  ByteVector torn(good.begin(), good.begin() + 40);
  ByteVector noEnd(good.begin(), good.end() - 12);
  // The two IDAT pieces would join to a whole stream. What spoils the file is the chunk between
  // them, as IDAT chunks must follow one another directly.
  ByteVector twoImageData = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  addChunk(twoImageData, "IHDR", header(2, 1, 8, 0));
  const ByteVector packed = deflated({0, 1, 2});
  addChunk(twoImageData, "IDAT", ByteVector(packed.begin(), packed.begin() + 3));
  addChunk(twoImageData, "tEXt", {'a', 0});
  addChunk(twoImageData, "IDAT", ByteVector(packed.begin() + 3, packed.end()));
  addChunk(twoImageData, "IEND", {});

  struct Case {
    const char* what;
    ByteVector png;
    PngCodec::Decoded result;
  };
  const Case kCases[] = {
      {"the file itself", good, PngCodec::Decoded::kPicture},
      {"no end chunk after whole image data", noEnd, PngCodec::Decoded::kPicture},
      {"nothing", {}, PngCodec::Decoded::kNotAnImage},
      {"not a PNG", flipped(1, 0x01), PngCodec::Decoded::kNotAnImage},
      {"the header's CRC broken", flipped(29, 0x01), PngCodec::Decoded::kNotAnImage},
      {"torn inside the image data", torn, PngCodec::Decoded::kNotAnImage},
      {"a chunk length past the end", flipped(33, 0x7F), PngCodec::Decoded::kNotAnImage},
      {"image data split by another chunk", twoImageData, PngCodec::Decoded::kNotAnImage},
      {"width 0", makePng(header(0, 1, 8, 0), {0}), PngCodec::Decoded::kNotAnImage},
      {"width above 2^31 - 1", makePng(header(0x80000000u, 1, 8, 0), {0}), PngCodec::Decoded::kNotAnImage},
      {"a depth the colour type does not have", makePng(header(1, 1, 4, 2), {0, 0}), PngCodec::Decoded::kNotAnImage},
      {"an unknown colour type", makePng(header(1, 1, 8, 5), {0, 0}), PngCodec::Decoded::kNotAnImage},
      {"interlace method 2", makePng(header(1, 1, 8, 0, 2), {0, 0}), PngCodec::Decoded::kNotAnImage},
      {"a palette image without palette", makePng(header(1, 1, 8, 3), {0, 0}), PngCodec::Decoded::kNotAnImage},
      {"an index past the palette",
       makePng(header(1, 1, 8, 3), {0, 1}, {{"PLTE", {1, 2, 3}}}),
       PngCodec::Decoded::kNotAnImage},
      {"an unknown critical chunk", makePng(header(1, 1, 8, 0), {0, 0}, {{"QUUX", {}}}), PngCodec::Decoded::kNotAnImage},
      {"filter type 5", makePng(header(1, 1, 8, 0), {5, 0}), PngCodec::Decoded::kNotAnImage},
      {"image data one byte short", makePng(header(2, 1, 8, 0), {0, 1}), PngCodec::Decoded::kNotAnImage},
      {"image data that is no zlib stream", makePngOfImageData(header(2, 1, 8, 0), notZlib),
       PngCodec::Decoded::kNotAnImage},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    PngPicture out;
    // A stale value, which decode has to reset even when it refuses the file.
    out.width = 5;
    EXPECT_EQ(decode(c.png, out), c.result);
    if (c.result != PngCodec::Decoded::kPicture) {
      EXPECT_EQ(out.width, 0);
      EXPECT_EQ(out.height, 0);
      EXPECT_EQ(out.pixels, nullptr);
    }
  }
}

TEST(ZlibPngCodec, AForgedSizeCostsOnlyWhatTheDataDelivers) {
  // 4096 x 4096 grey pixels announced (16 MB of image data), three bytes delivered.
  PngPicture out;
  // The image data would be 4096 * 4097 = 16781312 bytes, one filter byte per row included, but
  // the stream ends after 3.
  EXPECT_EQ(decode(makePng(header(4096, 4096, 8, 0), {0, 1, 2}), out), PngCodec::Decoded::kNotAnImage);
  // Above the codec's own limit it is refused from the header alone.
  EXPECT_EQ(decode(makePng(header(2048, 1024, 8, 0), {0, 1, 2}), out, int64_t{1} << 20),
            PngCodec::Decoded::kNotAnImage);
}

TEST(ZlibPngCodec, PicturesBeyondTheLimitsAreRefusedWithATrace) {
  struct Case {
    uint32_t width, height;
    bool decoded;
  };
  // A 4097 x 4097 file is 17 KB and would take 67 MB of pixels and 17 MB of image data.
  const Case kCases[] = {{kMaxPictureSide, 1, true}, {1, kMaxPictureSide, true}, {kMaxPictureSide + 1, 1, false},
                         {1, kMaxPictureSide + 1, false}, {4097, 4097, false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    TraceRecorder trace;
    PngPicture out;
    EXPECT_EQ(decode(blackPng(c.width, c.height), out),
              c.decoded ? PngCodec::Decoded::kPicture : PngCodec::Decoded::kNotAnImage);
    EXPECT_EQ(out.width, c.decoded ? static_cast<int32_t>(c.width) : 0);
    const std::vector<std::string> lines = trace.take();
    if (c.decoded) {
      EXPECT_TRUE(lines.empty());
    } else {
      ASSERT_EQ(lines.size(), 1u);
      // Searching back from position 0 can match only at the start, so this tests a prefix and
      // leaves the rest of the line open.
      EXPECT_EQ(lines[0].rfind("E QX: ZlibPngCodec: a picture of " + std::to_string(c.width) + " x " +
                                   std::to_string(c.height) + " refused",
                               0),
                0u)
          << lines[0];
    }
  }
  // What it does not read, it does not write.
  ZlibPngCodec codec;
  const std::vector<uint32_t> row(kMaxPictureSide + 1, 0xFF000000u);
  Bytes png;
  // One pixel over the side limit is refused, the limit itself accepted; the second call leaves
  // off the row's last pixel.
  EXPECT_FALSE(codec.encode(row.data(), kMaxPictureSide + 1, 1, kMaxPictureSide + 1, png).ok());
  EXPECT_TRUE(codec.encode(row.data(), kMaxPictureSide, 1, kMaxPictureSide, png).ok());
}

}  // namespace
}  // namespace document
}  // namespace quillora
