#include "main/dialogs/noteprops/PictureHeader.h"

#include <cstdlib>

#include "classlib/PngHeader.h"

namespace main {
namespace noteinfor {

namespace {

uint32_t le16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t le32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint32_t be16(const uint8_t* p) { return (p[0] << 8) | p[1]; }

PictureCheck sized(int64_t width, int64_t height, PictureSize& out) {
  if (width <= 0 || height <= 0) return PictureCheck::kNotPicture;
  if (!quillora::pictureSizeAllowed(width, height)) return PictureCheck::kTooLarge;
  out.width = static_cast<int32_t>(width);
  out.height = static_cast<int32_t>(height);
  return PictureCheck::kOk;
}

PictureCheck checkPng(const uint8_t* data, size_t size, PictureSize& out) {
  quillora::PngHeader header;
  const int32_t length = size > static_cast<size_t>(quillora::kPngHeaderBytes) ? quillora::kPngHeaderBytes
                                                                               : static_cast<int32_t>(size);
  switch (quillora::readPngHeader(data, length, header)) {
    case quillora::PngHeaderCheck::kOk:
      return sized(header.width, header.height, out);
    case quillora::PngHeaderCheck::kTooLarge:
      return PictureCheck::kTooLarge;
    default:
      return PictureCheck::kNotPicture;
  }
}

// BITMAPFILEHEADER (14 bytes), then the info header: the 12-byte core form with 16-bit
// sizes, or a 40-byte or longer form with 32-bit ones (a negative height is top-down).
PictureCheck checkBmp(const uint8_t* data, size_t size, PictureSize& out) {
  if (size < 26) return PictureCheck::kNotPicture;
  const uint32_t infoSize = le32(data + 14);
  if (infoSize == 12) return sized(le16(data + 18), le16(data + 20), out);
  if (infoSize < 40) return PictureCheck::kNotPicture;
  const int64_t width = static_cast<int32_t>(le32(data + 18));
  const int64_t height = static_cast<int32_t>(le32(data + 22));
  return sized(width, height < 0 ? -height : height, out);
}

// The markers up to the first frame header (SOF0..SOF15 but DHT, JPG and DAC), whose
// height and width it reads; a scan or the end before one is not a picture.
PictureCheck checkJpeg(const uint8_t* data, size_t size, PictureSize& out) {
  size_t at = 2;
  while (at < size) {
    if (data[at] != 0xFF) return PictureCheck::kNotPicture;
    // Fill bytes before a marker.
    while (at < size && data[at] == 0xFF) ++at;
    if (at >= size) break;
    const uint8_t marker = data[at++];
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
    if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA || marker == 0x00) return PictureCheck::kNotPicture;
    if (at + 2 > size) break;
    const size_t length = be16(data + at);
    if (length < 2) return PictureCheck::kNotPicture;
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      // Length, precision, height, width.
      if (length < 7 || at + 7 > size) return PictureCheck::kNotPicture;
      return sized(be16(data + at + 5), be16(data + at + 3), out);
    }
    at += length;
  }
  return PictureCheck::kNotPicture;
}

}  // namespace

PictureCheck checkPictureHeader(const uint8_t* data, size_t size, PictureSize& out) {
  out = PictureSize();
  if (!data || size < 4) return PictureCheck::kNotPicture;
  if (data[0] == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G') return checkPng(data, size, out);
  if (data[0] == 'B' && data[1] == 'M') return checkBmp(data, size, out);
  if (data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return checkJpeg(data, size, out);
  return PictureCheck::kNotPicture;
}

}  // namespace noteinfor
}  // namespace main
