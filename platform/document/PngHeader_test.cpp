/*
 * Feeds readPngHeader a table of small files built in memory and checks the verdict for each, then
 * the fields read from a sound header. The cases separate three refusals: bytes that do not start
 * as a PNG with its header chunk, a header whose contents are invalid, and a valid header whose
 * picture is too large. Nothing here decodes pixels, so the files carry no image data.
 */
#include "platform/document/PngHeader.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/document/PngTestSupport.h"

namespace quillora {
namespace document {
namespace {

using testsupport::addChunk;
using testsupport::ByteVector;
using testsupport::header;

// The signature and one header chunk with the given body, then an end chunk.
ByteVector fileOfHeader(const ByteVector& ihdr, const char* type = "IHDR") {
  ByteVector png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  addChunk(png, type, ihdr);
  addChunk(png, "IEND", {});
  return png;
}

TEST(PngHeader, OnlyASoundHeaderWithinTheLimitsPasses) {
  const ByteVector good = fileOfHeader(header(20, 22, 8, 6, 1));
  ByteVector badCrc = good;
  // The signature takes 8 bytes, the chunk length 4, the type 4 and the body 13, so byte 29 is the
  // first of the CRC.
  badCrc[29] ^= 0x01;
  ByteVector afterOtherChunk = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  addChunk(afterOtherChunk, "tEXt", {'a', 0});
  addChunk(afterOtherChunk, "IHDR", header(1, 1, 8, 0));
  // Files of the formats GDI+ would read besides PNG, each as it starts.
  const ByteVector jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0,
                           0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  ByteVector bmp = {'B', 'M'};
  // The foreign files are padded beyond the 33 bytes that the signature and header chunk take, so
  // their content and not a short length is what gets them refused.
  bmp.resize(58, 0);
  ByteVector tiff = {'I', 'I', 42, 0, 8, 0, 0, 0};
  tiff.resize(40, 0);
  ByteVector short12 = header(1, 1, 8, 0);
  // A header body has 13 bytes; this one loses its last, the interlace method.
  short12.pop_back();
  ByteVector wmf = {0xD7, 0xCD, 0xC6, 0x9A};
  wmf.resize(40, 0);

  struct Case {
    const char* what;
    ByteVector file;
    PngHeaderCheck check;
  };
  // The size cases bracket both limits. 8192 x 2048 is 16777216 pixels and passes, while 4097 x
  // 4097 is 16785409 and fails with both sides well below 8192. 8193 x 1 has few pixels and fails
  // for its side alone.
  const Case kCases[] = {
      {"a sound header", good, PngHeaderCheck::kOk},
      {"nothing", {}, PngHeaderCheck::kNotPng},
      {"the signature alone", ByteVector(good.begin(), good.begin() + 8), PngHeaderCheck::kNotPng},
      {"the header cut before its CRC", ByteVector(good.begin(), good.begin() + 32), PngHeaderCheck::kNotPng},
      {"a JPEG file", jpeg, PngHeaderCheck::kNotPng},
      {"a BMP file", bmp, PngHeaderCheck::kNotPng},
      {"a TIFF file", tiff, PngHeaderCheck::kNotPng},
      {"a placeable WMF file", wmf, PngHeaderCheck::kNotPng},
      {"another chunk before the header", afterOtherChunk, PngHeaderCheck::kNotPng},
      {"a header of 12 bytes", fileOfHeader(short12), PngHeaderCheck::kNotPng},
      {"the header's CRC broken", badCrc, PngHeaderCheck::kBadHeader},
      {"height 0", fileOfHeader(header(1, 0, 8, 0)), PngHeaderCheck::kBadHeader},
      {"width above 2^31 - 1", fileOfHeader(header(0x80000000u, 1, 8, 0)), PngHeaderCheck::kBadHeader},
      {"16-bit palette", fileOfHeader(header(1, 1, 16, 3)), PngHeaderCheck::kBadHeader},
      {"colour type 5", fileOfHeader(header(1, 1, 8, 5)), PngHeaderCheck::kBadHeader},
      {"interlace method 2", fileOfHeader(header(1, 1, 8, 0, 2)), PngHeaderCheck::kBadHeader},
      {"the widest picture", fileOfHeader(header(8192, 2048, 8, 0)), PngHeaderCheck::kOk},
      {"the tallest picture", fileOfHeader(header(2048, 8192, 8, 0)), PngHeaderCheck::kOk},
      {"a side too long", fileOfHeader(header(8193, 1, 8, 0)), PngHeaderCheck::kTooLarge},
      {"too many pixels", fileOfHeader(header(4097, 4097, 8, 0)), PngHeaderCheck::kTooLarge},
      {"both sides at the limit", fileOfHeader(header(8192, 8192, 8, 0)), PngHeaderCheck::kTooLarge},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    PngHeader out;
    // Preset to a value other than 0, so the check below proves that a refusal clears the width
    // and does not just leave it untouched.
    out.width = 5;
    EXPECT_EQ(readPngHeader(c.file.data(), static_cast<int32_t>(c.file.size()), out), c.check);
    if (c.check != PngHeaderCheck::kOk) {
      EXPECT_EQ(out.width, 0);
    }
  }
  PngHeader out;
  ASSERT_EQ(readPngHeader(good.data(), static_cast<int32_t>(good.size()), out), PngHeaderCheck::kOk);
  EXPECT_EQ(out.width, 20);
  EXPECT_EQ(out.height, 22);
  EXPECT_EQ(out.depth, 8);
  EXPECT_EQ(out.colorType, 6);
  EXPECT_TRUE(out.interlaced);
  // The size of 40 would be enough for a header, so the null pointer itself is what is refused.
  EXPECT_EQ(readPngHeader(nullptr, 40, out), PngHeaderCheck::kNotPng);
}

}  // namespace
}  // namespace document
}  // namespace quillora
