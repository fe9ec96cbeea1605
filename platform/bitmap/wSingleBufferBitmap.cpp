/*
 * Owns the pixel memory behind a bitmap: allocates, clears and frees it, with the depth fixed at
 * construction. The pointer and the size fields change together, so a null pointer goes with a
 * zero size.
 */
#include "platform/bitmap/wSingleBufferBitmap.h"

#include <cstring>
#include <new>

namespace quillora {
namespace bitmap {

wSingleBufferBitmap::wSingleBufferBitmap(int32_t bitsPerPixel)
    : width_(0), height_(0), bitsPerPixel_(bitsPerPixel), pitch_(0), byteSize_(0), pixels_(nullptr) {}

wSingleBufferBitmap::~wSingleBufferBitmap() { delete[] pixels_; }

bool wSingleBufferBitmap::allocate(int width, int height, int pitchMultiple) {
  // The old buffer goes before any check, so a refused size also drops the previous picture.
  delete[] pixels_;
  pixels_ = nullptr;
  width_ = height_ = pitch_ = byteSize_ = 0;
  if (width <= 0 || height <= 0 || pitchMultiple <= 0) return false;
  const int64_t area = static_cast<int64_t>(width) * height;
  if (area >= (int64_t{1} << 30)) return false;
  // Rounds width up to a multiple: width 5 with pitchMultiple 4 gives (5 + 3) / 4 * 4 = 8.
  const int64_t pitch = (static_cast<int64_t>(width) + pitchMultiple - 1) / pitchMultiple * pitchMultiple;
  const int64_t bytes = pitch * height * (bitsPerPixel_ / 8);
  // byteSize and every element index handed to a functor are 32-bit.
  if (bytes > INT32_MAX) return false;
  uint8_t* buffer = new (std::nothrow) uint8_t[static_cast<size_t>(bytes)];
  if (!buffer) return false;
  pixels_ = buffer;
  width_ = width;
  height_ = height;
  pitch_ = static_cast<int32_t>(pitch);
  byteSize_ = static_cast<int32_t>(bytes);
  return true;
}

void wSingleBufferBitmap::Clear() {
  if (pixels_) std::memset(pixels_, 0, static_cast<size_t>(byteSize_));
}

int wSingleBufferBitmap::DrawCursor(float, float, float, DWORD, IRect*) { return 0; }

}  // namespace bitmap
}  // namespace quillora
