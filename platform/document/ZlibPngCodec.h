// A small PNG codec on zlib: the codec of the native build, where there is no GDI+.
// It writes 8-bit RGBA PNGs and reads every standard PNG: grey, RGB, palette, grey with
// alpha and RGBA at each allowed bit depth (16-bit samples keep their high byte),
// transparency chunks and interlacing. Critical chunks must pass their CRC. Pictures
// beyond the limits of PngHeader.h are neither read nor written.
#pragma once

#include <cstdint>

#include "platform/document/PngCodec.h"
#include "platform/document/PngHeader.h"

namespace quillora {
namespace document {

class ZlibPngCodec : public PngCodec {
 public:
  // Status codes of encode besides zlib's own (negative) ones.
  static constexpr int32_t kInvalidPicture = 2;
  static constexpr int32_t kOutOfMemory = 3;

  // Pictures of more than maxPixels pixels are refused too (decoded as not an image,
  // not encoded): a tighter limit than the system's, for the fuzz targets.
  explicit ZlibPngCodec(int64_t maxPixels = kMaxPicturePixels) : maxPixels_(maxPixels) {}

  Decoded decode(const uint8_t* data, int32_t size, PngPicture& out) override;
  EncodeStatus encode(const uint32_t* pixels, int32_t width, int32_t height, int32_t pitch, Bytes& out) override;

 private:
  int64_t maxPixels_;
};

}  // namespace document
}  // namespace quillora
