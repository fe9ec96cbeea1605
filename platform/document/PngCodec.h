// PNG coding of pictures and page thumbnails behind a small interface, so that the note
// model stays portable: the Windows modes use GDI+'s codecs (platform_windows/
// GdiplusPngCodec.h), the native build a zlib-based codec (ZlibPngCodec.h). The process
// has one current codec, read by the readers and writers of picture records on any thread.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/Bytes.h"

namespace quillora {
namespace document {

// A decoded picture: straight ARGB words (alpha in the top byte), rows from top to
// bottom without padding.
struct PngPicture {
  int32_t width = 0;
  int32_t height = 0;
  std::unique_ptr<uint32_t[]> pixels;  // owned; width * height words, null when 0 x 0
};

class PngCodec {
 public:
  enum class Decoded {
    kPicture,     // out holds the picture
    kNotAnImage,  // the bytes do not decode; out is 0 x 0
    kUnavailable  // the decoder cannot be set up at all; out is 0 x 0
  };

  // Status 0 is success. Otherwise status is the codec's own code and lastError the
  // system's last error code, both only for the trace.
  struct EncodeStatus {
    int32_t status;
    int32_t lastError;
    bool ok() const { return status == 0; }
  };

  virtual ~PngCodec() = default;

  // Decodes a PNG file within the picture limits (PngHeader.h) into 32-bit straight
  // ARGB; any other file is not an image. Any thread.
  virtual Decoded decode(const uint8_t* data, int32_t size, PngPicture& out) = 0;
  // Encodes width x height straight ARGB pixels, rows pitch words apart (pitch >=
  // width), as a PNG of 32 bits per pixel with alpha. out is empty on failure. Any thread.
  virtual EncodeStatus encode(const uint32_t* pixels, int32_t width, int32_t height, int32_t pitch,
                              Bytes& out) = 0;
};

// The status of an encoding without a codec.
inline constexpr PngCodec::EncodeStatus kNoPngCodec{-1, 0};

// The process's current codec. Null, the start value, means that no codec can be set up:
// decoding is unavailable and encoding fails. The codec must outlive every use; set it
// before the threads that code pictures start. Any thread.
void setPngCodec(PngCodec* codec);
PngCodec* pngCodec();

// Makes a codec current for its lifetime and then restores the previous one.
class ScopedPngCodec {
 public:
  explicit ScopedPngCodec(PngCodec* codec) : previous_(pngCodec()) { setPngCodec(codec); }
  ~ScopedPngCodec() { setPngCodec(previous_); }
  ScopedPngCodec(const ScopedPngCodec&) = delete;
  ScopedPngCodec& operator=(const ScopedPngCodec&) = delete;

 private:
  PngCodec* previous_;  // not owned
};

}  // namespace document
}  // namespace quillora
