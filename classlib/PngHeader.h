// The first look every PNG reader takes at a picture file before decoding it: the PNG
// signature and the header chunk, and the size limits of the pictures that notes hold.
// Shared by the codecs and CImage so that every build accepts the same files, and so
// that no other image parser (GDI+'s JPEG, TIFF or metafile readers, say) ever sees
// record bytes or a file from outside.
#pragma once

#include <cstdint>

namespace quillora {

// The pictures of a note are screen captures, crops of them, and page thumbnails (at
// most 1024 x 1280). A 4K UHD screen is 3840 x 2160 (8.3 M pixels); the limits take two
// of them, side by side or stacked: at most 8192 pixels a side and 2^24 pixels in all
// (64 MB as ARGB words), so a small forged file cannot make a codec allocate more.
constexpr int32_t kMaxPictureSide = 8192;
constexpr int64_t kMaxPicturePixels = int64_t{1} << 24;

// Whether a picture of width x height lies within the limits above (and is not empty).
constexpr bool pictureSizeAllowed(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
         width * height <= kMaxPicturePixels;
}

// The fields of a PNG header chunk (IHDR).
struct PngHeader {
  int32_t width = 0;
  int32_t height = 0;
  uint8_t depth = 0;      // bits per sample
  uint8_t colorType = 0;  // 0 grey, 2 RGB, 3 palette, 4 grey with alpha, 6 RGBA
  bool interlaced = false;
};

enum class PngHeaderCheck {
  kOk,         // out holds the header
  kNotPng,     // no PNG signature, or no header chunk right behind it
  kBadHeader,  // the header chunk is damaged (CRC) or holds values PNG does not define
  kTooLarge    // a sound header of a picture beyond the limits above
};

// The bytes readPngHeader looks at: the signature and the header chunk.
constexpr int32_t kPngHeaderBytes = 33;

// Reads the signature and the header chunk that must follow it (bytes 8 to 32 of the
// file). Nothing past the header is looked at. Any thread.
PngHeaderCheck readPngHeader(const uint8_t* data, int32_t size, PngHeader& out);

}  // namespace quillora
