/*
 * Turns one YUY2 sample into a 32-bit picture in a buffer borrowed from the target. Size and
 * length are checked before the buffer is locked, so a bad sample takes none; once locked, it is
 * handed back on every path.
 */
#include "platform/video/Yuy2Frame.h"

namespace quillora::video {

namespace {

uint32_t clip(int32_t value) {
  return static_cast<uint32_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

}  // namespace

// Fixed point with 8 fraction bits, where 128 adds the rounding half. White, y = 235, gives (298 *
// 219 + 128) >> 8 = 255.
uint32_t yuvToRgb(int32_t y, int32_t u, int32_t v) {
  const int32_t c = y - 16;
  const int32_t d = u - 128;
  const int32_t e = v - 128;
  const uint32_t r = clip((298 * c + 409 * e + 128) >> 8);
  const uint32_t g = clip((298 * c - 100 * d - 208 * e + 128) >> 8);
  const uint32_t b = clip((298 * c + 516 * d + 128) >> 8);
  return r << 16 | g << 8 | b;
}

FrameResult convertYuy2Frame(const uint8_t* data, size_t length, int32_t width, int32_t height,
                             SafeDib& target) {
  if (width <= 0 || height <= 0) return FrameResult::BadSize;
  // Dividing the length by the row size avoids the product with height, which could overflow; the
  // size check above keeps the divisor from being 0.
  const uint64_t rowBytes = uint64_t{static_cast<uint32_t>(width)} * 2;
  // A sample that ends early would be read past its end.
  if (data == nullptr || uint64_t{length} / rowBytes < static_cast<uint32_t>(height)) {
    return FrameResult::ShortSample;
  }
  VideoFrame* frame = target.lockBuffer(width, height);
  if (frame == nullptr) return FrameResult::NoBuffer;
  if (frame->bits == nullptr || frame->width != width || frame->height != height) {
    target.unlockBuffer(frame);
    return FrameResult::NoBuffer;
  }
  for (int32_t row = 0; row < height; ++row) {
    const uint8_t* src = data + rowBytes * static_cast<uint32_t>(row);
    uint32_t* dst = frame->at(0, row);
    int32_t x = 0;
    // Stays at neutral chroma when the row has no pair, as in a frame one pixel wide.
    int32_t lastV = 128;
    for (; x + 1 < width; x += 2, src += 4) {
      dst[x] = yuvToRgb(src[0], src[1], src[3]);
      dst[x + 1] = yuvToRgb(src[2], src[1], src[3]);
      lastV = src[3];
    }
    if (x < width) dst[x] = yuvToRgb(src[0], src[1], lastV);
  }
  target.unlockBuffer(frame);
  return FrameResult::Converted;
}

}  // namespace quillora::video
