/*
 * Builds the first bytes of PNG, BMP and JPEG files in memory and compares what checkPictureHeader
 * says of them with the expected result. The builders write headers without usable pixel data,
 * which is enough because the check stops at the size. Each of the three tests covers one result
 * through a table of cases, and the case name is printed when an expectation fails.
 */
#include "main/dialogs/noteprops/PictureHeader.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/document/PngTestSupport.h"

namespace main {
namespace noteinfor {
namespace {

using Bytes = std::vector<uint8_t>;
namespace png = quillora::document::testsupport;

// Signature and IHDR chunk only, with no image data or end chunk after them.
Bytes pngOf(uint32_t width, uint32_t height) {
  Bytes file = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  png::addChunk(file, "IHDR", png::header(width, height, 8, 6));
  return file;
}

// Lowest byte first: 0x1234 in 2 bytes becomes 34 12. A negative height arrives as its two's
// complement, so -48 in 4 bytes becomes D0 FF FF FF.
void putLE(Bytes& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// infoSize 12: the core header with 16-bit sizes; 40: 32-bit sizes, a negative height
// top-down.
Bytes bmpOf(uint32_t infoSize, int32_t width, int32_t height) {
  Bytes file = {'B', 'M'};
  putLE(file, 0, 4);   // file size (unread)
  putLE(file, 0, 4);   // reserved
  // The same for each infoSize, as the check does not read it.
  putLE(file, 54, 4);  // pixel offset
  putLE(file, infoSize, 4);
  // The core form comes to 26 bytes in all, the least that the check takes for a BMP. The longer
  // forms stop at 30 bytes, whatever infoSize claims, since nothing after the height is read.
  const int sideBytes = infoSize == 12 ? 2 : 4;
  putLE(file, static_cast<uint32_t>(width), sideBytes);
  putLE(file, static_cast<uint32_t>(height), sideBytes);
  putLE(file, 1, 2);
  putLE(file, 24, 2);
  return file;
}

// SOI, an APP0 block of `padding` bytes, then a frame header of the marker.
Bytes jpegOf(uint8_t frameMarker, uint16_t width, uint16_t height, uint16_t padding = 14) {
  // A block's length counts its own two bytes: a padding of 14 is written as 00 10, and 60000 as
  // EA 62. A padding above 65533 would not fit in the field.
  Bytes file = {0xFF, 0xD8, 0xFF, 0xE0, static_cast<uint8_t>((padding + 2) >> 8), static_cast<uint8_t>(padding + 2)};
  file.insert(file.end(), padding, 0);
  file.insert(file.end(), {0xFF, 0xFF, frameMarker, 0x00, 0x11, 0x08});  // a fill byte first
  // A frame header holds the height before the width, so swapping these two lines would swap the
  // sizes read.
  file.insert(file.end(), {static_cast<uint8_t>(height >> 8), static_cast<uint8_t>(height),
                           static_cast<uint8_t>(width >> 8), static_cast<uint8_t>(width), 3});
  // Fills the frame up to its stated length of 17: 2 for the length, 1 precision, 4 for the sizes,
  // 1 component count and these 9.
  file.insert(file.end(), 9, 0);
  return file;
}

// The size is handed out for refused files too, not just for accepted ones.
PictureCheck check(const Bytes& file, PictureSize* size = nullptr) {
  PictureSize out;
  const PictureCheck result = checkPictureHeader(file.data(), file.size(), out);
  if (size) *size = out;
  return result;
}

TEST(PictureHeaderTest, ReadsTheSizeOfEachKind) {
  const struct {
    const char* name;
    Bytes file;
    int32_t width, height;
  } cases[] = {
      {"png", pngOf(640, 480), 640, 480},
      {"bmp core", bmpOf(12, 300, 200), 300, 200},
      {"bmp info", bmpOf(40, 1920, 1080), 1920, 1080},
      {"bmp top-down", bmpOf(40, 64, -48), 64, 48},
      {"bmp v5", bmpOf(124, 10, 20), 10, 20},
      {"jpeg baseline", jpegOf(0xC0, 1024, 768), 1024, 768},
      {"jpeg progressive", jpegOf(0xC2, 800, 600), 800, 600},
      {"jpeg after large metadata", jpegOf(0xC0, 320, 240, 60000), 320, 240},
      {"the limits themselves", pngOf(8192, 2048), 8192, 2048},
  };
  // The last case is exactly on the pixel limit: 8192 x 2048 is 2^24. The top-down BMP stores -48
  // and must come back as 48.
  for (const auto& c : cases) {
    PictureSize size;
    EXPECT_EQ(check(c.file, &size), PictureCheck::kOk) << c.name;
    EXPECT_EQ(size.width, c.width) << c.name;
    EXPECT_EQ(size.height, c.height) << c.name;
  }
}

// A header claiming 20000 x 20000 (or more pixels than 2^24 in all) is refused before
// any decoder runs, of every kind.
TEST(PictureHeaderTest, RefusesPicturesBeyondTheLimits) {
  // The two narrow PNG cases separate the limits. 8193 x 10 is far below 2^24 pixels, so its side
  // alone refuses it; 8192 x 4097 has sides that pass one by one but 33,562,624 pixels.
  const struct {
    const char* name;
    Bytes file;
  } cases[] = {
      {"png 20000", pngOf(20000, 20000)},
      {"png side", pngOf(8193, 10)},
      {"png pixels", pngOf(8192, 4097)},
      {"bmp 20000", bmpOf(40, 20000, 20000)},
      {"bmp top-down 20000", bmpOf(40, 20000, -20000)},
      {"bmp core 20000", bmpOf(12, 20000, 20000)},
      {"jpeg 20000", jpegOf(0xC0, 20000, 20000)},
  };
  for (const auto& c : cases) EXPECT_EQ(check(c.file), PictureCheck::kTooLarge) << c.name;
}

TEST(PictureHeaderTest, OtherFilesAreNoPictures) {
  Bytes truncatedJpeg = jpegOf(0xC0, 100, 100, 60000);
  // The APP0 length leads the marker walk to offset 60006, far beyond the 1000 bytes kept.
  truncatedJpeg.resize(1000);  // the frame header past the bytes given
  Bytes scanFirst = {0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02};
  // A length of 1 cannot even cover the length field itself, so the walk must stop there and not
  // step on by it.
  Bytes badLength = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x01, 0xFF, 0xC0};
  Bytes damagedPng = pngOf(100, 100);
  // The width and height stay readable and just the last checksum byte differs, so this case
  // passes only if the checksum is compared.
  damagedPng.back() ^= 1;  // CRC
  const struct {
    const char* name;
    Bytes file;
  } cases[] = {
      {"empty", {}},
      {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
      {"gif", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0}},
      {"png signature only", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}},
      {"png damaged", damagedPng},
      {"png zero width", pngOf(0, 10)},
      {"bmp short", {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 40, 0, 0, 0}},
      {"bmp odd info size", bmpOf(20, 10, 10)},
      {"bmp zero height", bmpOf(40, 10, 0)},
      {"jpeg frame past the end", truncatedJpeg},
      {"jpeg scan before a frame", scanFirst},
      {"jpeg block length 1", badLength},
      {"jpeg zero height", jpegOf(0xC0, 100, 0)},
      {"jpeg soi only", {0xFF, 0xD8, 0xFF, 0xD9}},
  };
  for (const auto& c : cases) EXPECT_EQ(check(c.file), PictureCheck::kNotPicture) << c.name;
  PictureSize size;
  // Null with a nonzero size must be turned away before the first byte is looked at.
  EXPECT_EQ(checkPictureHeader(nullptr, 100, size), PictureCheck::kNotPicture);
}

}  // namespace
}  // namespace noteinfor
}  // namespace main
