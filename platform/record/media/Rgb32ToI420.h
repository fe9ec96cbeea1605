// RGB32 pictures (bytes B, G, R, x) to I420 (Y plane, then U, then V, each chroma plane
// at half width and half height) for the encoder and the AVI road's screen source, scaled
// on the way: the BT.601 limited-range formula on 2 x 2 blocks, chroma from the block's
// average. Pure and portable.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quillora::media {

// A source picture: rows of `stride` bytes, top row first unless bottomUp.
struct Rgb32Picture {
  const uint8_t* pixels = nullptr;  // not owned
  size_t size = 0;                  // bytes at pixels
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;  // bytes from one row to the next in memory, >= width x 4
  bool bottomUp = false;
};

// Bytes of an I420 picture of width x height, 0 when that is no I420 size: both must be
// even and positive, and width x height x 4 below 2^31 (the frame sizes the recorder's
// types carry as 32-bit values).
size_t i420Size(int32_t width, int32_t height);
// Bytes of an I420 picture of any positive size (the AVI road's streams may be odd): the
// chroma planes cover the whole 2 x 2 blocks, an odd last column or row has luma only.
// 0 for a size <= 0 or of 2^31 bytes or more.
size_t i420SizeOddEdges(int32_t width, int32_t height);

// Converts the whole source into an I420 picture of outWidth x outHeight at out
// (outSize bytes, at least i420SizeOddEdges). The scaling follows the sizes:
// - the source's size, or it rounded down to even: 1:1 (then an odd last column or row
//   of the source is left out);
// - half of it, or that rounded down to even: each output pixel the 2 x 2 box average;
// - any other size: bilinear, the picture's edges on the output's edges.
// False, with nothing written, for a bad source (no pixels, a size <= 0, a stride short
// of a row, fewer bytes than its rows, a frame of 2^31 bytes or more) or a bad output
// size or buffer.
bool rgb32ToI420(const Rgb32Picture& source, int32_t outWidth, int32_t outHeight, uint8_t* out, size_t outSize);

}  // namespace quillora::media
