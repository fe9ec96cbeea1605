// The one implementation base of the raster family: a single pixel buffer of 8-, 16- or
// 32-bit units. Pixel (x, y) is element y * pitch + x of the buffer.
#pragma once

#include <cstdint>

#include "platform/bitmap/wBitmap.h"

namespace quillora {
namespace bitmap {

class wSingleBufferBitmap : public wBitmap {
 public:
  // Frees the buffer.
  ~wSingleBufferBitmap() override;
  // All byteSize bytes, the padding beyond width included, set to 0; nothing without a buffer.
  void Clear() override;
  int DrawCursor(float cx, float cy, float radius, DWORD value, IRect* area) override;

  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  int32_t bitsPerPixel() const { return bitsPerPixel_; }
  // Elements from the start of one row to the start of the next (>= width).
  int32_t pitch() const { return pitch_; }
  int32_t byteSize() const { return byteSize_; }
  // Null when the bitmap has no buffer.
  uint8_t* pixels() const { return pixels_; }

 protected:
  // Leaves the bitmap without a buffer; the depth class's create allocates it.
  explicit wSingleBufferBitmap(int32_t bitsPerPixel);

  // Sets the size and allocates an uninitialised buffer with rows of pitchMultiple-rounded
  // pitch. False, leaving the bitmap without a buffer, when a side is not positive, the
  // picture has 2^30 pixels or more, the buffer would not fit a 32-bit size, or the
  // allocation fails. Sizes are worked out in 64 bits first, so they never wrap.
  bool allocate(int width, int height, int pitchMultiple);

  int32_t width_;
  int32_t height_;
  int32_t bitsPerPixel_;
  int32_t pitch_;
  int32_t byteSize_;
  uint8_t* pixels_;  // owned array; null when there is no buffer
};

}  // namespace bitmap
}  // namespace quillora
