// A picture resource: straight ARGB pixels, stored and exchanged as a PNG file in a
// record of kind 0x301 (head, id, the PNG).
#pragma once

#include <cstdint>

#include "platform/document/PngCodec.h"
#include "platform/document/QuilloraResource.h"

namespace quillora {
namespace bitmap {
class wBitmap32;
}

namespace document {

class QuilloraResourceBitmap : public QuilloraResource {
 public:
  // A new picture with id 0 holding a copy of source's pixels. The PNG is encoded here,
  // with the current codec, not when the record is written on the channel's thread: a
  // picture that cannot be encoded is refused while the caller can still report it,
  // instead of being silently left out of the store. Null, traced as "can't encode
  // bitmap (status:lastError)", when encoding fails (also without a codec or when
  // source has no buffer).
  static Ptr<QuilloraResourceBitmap> create(const bitmap::wBitmap32& source);

  // Reads a record of kind 0x301 (the caller dispatched on the kind): the id from bytes
  // 2-7, the picture from the image file in bytes 8 to the end. Bytes that do not decode
  // give a 0 x 0 picture, still loaded. Throws RecordError: "can't decode PNG" when no
  // decoder can be set up, "bin is truncated" when the record ends inside its id.
  static Ptr<QuilloraResourceBitmap> read(const uint8_t* data, int32_t length);

  int width() const override { return picture_.width; }
  int height() const override { return picture_.height; }
  // width * height words, rows top to bottom without padding; null for 0 x 0.
  const uint32_t* pixels() const { return picture_.pixels.get(); }
  // REQUIRES 0 <= u < width, 0 <= v < height.
  uint32_t pixel(int u, int v) const { return picture_.pixels[static_cast<size_t>(v) * picture_.width + u]; }

  // Head 0x3010, the id, then the PNG exactly as it was read or encoded at creation, so
  // a picture passes through stores unchanged.
  Bytes toBin() const override;

 private:
  QuilloraResourceBitmap(int64_t id, PngPicture picture, Bytes png);

  PngPicture picture_;
  Bytes png_;  // the image file of the record
};

}  // namespace document
}  // namespace quillora
