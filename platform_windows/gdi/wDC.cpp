/*
 * Holds the parameters of a render and, once createBitmap has succeeded, a white 32-bit bottom-up
 * section selected into its own memory context. The bitmap comes from the shared RenderBitmapPool
 * when one of the same size is kept there, and the destructor hands it back for the next render.
 * applyEmphasis then darkens or lightens the finished pixels in place, and does nothing before
 * there is a bitmap.
 */
#include "platform_windows/gdi/wDC.h"

#include <algorithm>

#include "platform_windows/gdi/RenderBitmapPool.h"

namespace platform_windows {

namespace {

int channel(uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); }

}  // namespace

quillora::Ptr<wDC> wDC::create(int32_t width, int32_t height, float position, int32_t offsetX, int32_t offsetY,
                               float scale, int32_t rotation, int32_t emphasis, int32_t tag) {
  return quillora::Ptr<wDC>(new wDC(width, height, position, offsetX, offsetY, scale, rotation, emphasis, tag));
}

wDC::wDC(int32_t width, int32_t height, float position, int32_t offsetX, int32_t offsetY, float scale, int32_t rotation,
         int32_t emphasis, int32_t tag)
    : width(width),
      height(height),
      tag(tag),
      position(position),
      offsetX(offsetX),
      offsetY(offsetY),
      scale(scale),
      rotation(rotation),
      emphasis(emphasis) {}

wDC::~wDC() {
  if (dc_ && bitmap_) {
    RenderBitmap kept{dc_.get(), bitmap_.get(), bits_, bitmapWidth_, bitmapHeight_};
    // Ownership leaves both members before give is called, because the pool may delete the handles
    // at once and they must not be deleted twice.
    dc_.release();
    bitmap_.release();
    RenderBitmapPool::shared().give(kept);
  }
}

int wDC::createBitmap() {
  // A repeated call keeps the bitmap with what has been drawn on it.
  if (dc_ && bitmap_) return 1;
  // Keeps width * height * 4 within int32_t: at a height of 1000 the widest allowed is 536870.
  // Zero is refused first, so the division is defined.
  if (width <= 0 || height <= 0 || width > INT32_MAX / 4 / height) return 0;
  RenderBitmap reused;
  if (RenderBitmapPool::shared().take(width, height, &reused)) {
    const RECT all = {0, 0, width, height};
    // A reused bitmap still shows its last render. The pool has restored the white background
    // colour, and opaque text output without text fills the rectangle with it.
    ExtTextOutW(reused.dc, 0, 0, ETO_OPAQUE, &all, nullptr, 0, nullptr);
    GdiFlush();
    dc_.reset(reused.dc);
    bitmap_.reset(reused.bitmap);
    bits_ = reused.bits;
    bitmapWidth_ = width;
    bitmapHeight_ = height;
    return 1;
  }
  ScopedCreatedDC dc(CreateCompatibleDC(nullptr));
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;  // bottom-up
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  ScopedGdiObj bitmap(dc ? CreateDIBSection(dc.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr);
  // The members are still untouched here, and the local owners free whichever half was made.
  if (!dc || !bitmap || !bits) return 0;

  SelectObject(dc.get(), bitmap.get());
  // Set before SaveDC, so that the pool's RestoreDC brings white back for the refill of a reused
  // bitmap.
  SetBkColor(dc.get(), RGB(255, 255, 255));
  const RECT all = {0, 0, width, height};
  ExtTextOutW(dc.get(), 0, 0, ETO_OPAQUE, &all, nullptr, 0, nullptr);
  // The fill is done before anyone reads the pixels directly.
  GdiFlush();
  // What a later taker of the bitmap gets back from the pool.
  SaveDC(dc.get());
  bitmap_ = std::move(bitmap);
  dc_ = std::move(dc);
  bits_ = static_cast<uint32_t*>(bits);
  bitmapWidth_ = width;
  bitmapHeight_ = height;
  return 1;
}

void wDC::applyEmphasis() {
  // Below 3 pixels either way there is no inner pixel. The outermost rows and columns are never
  // changed, as they lack a neighbour.
  if (!bits_ || emphasis == 0 || width < 3 || height < 3) return;
  // Positive for both signs: 14 and -14 each give 0.5.
  const float weight = static_cast<float>(emphasis) / (emphasis > 0 ? 28.0f : -28.0f);
  // In memory order: the left and the previous-row neighbours are already filtered.
  for (int32_t row = 1; row < height - 1; ++row) {
    uint32_t* pixel = bits_ + static_cast<size_t>(row) * static_cast<size_t>(width) + 1;
    for (int32_t column = 1; column < width - 1; ++column, ++pixel) {
      const uint32_t left = pixel[-1];
      const uint32_t right = pixel[1];
      // One row back in memory is one row lower in the picture, as the section is bottom-up.
      const uint32_t previous = pixel[-width];
      const uint32_t next = pixel[width];
      // Only the three colour channels are put back, so a filtered pixel ends with alpha 0.
      uint32_t out = 0;
      for (int shift = 16; shift >= 0; shift -= 8) {
        const int sum = channel(left, shift) + channel(right, shift) + channel(previous, shift) + channel(next, shift);
        const int old = channel(*pixel, shift);
        // 1020 is four white neighbours (4 * 255), which leave a pixel as it is when darkening.
        // With emphasis 14 and neighbours of 200, the sum is 800 and the pixel loses 0.5 * 220 =
        // 110, so 200 becomes 90. With -14 and neighbours of 10 it gains 0.5 * 40 = 20.
        const int value = emphasis > 0 ? std::max(0, old - static_cast<int>(weight * static_cast<float>(1020 - sum)))
                                       : std::min(255, old + static_cast<int>(weight * static_cast<float>(sum)));
        out |= static_cast<uint32_t>(value) << shift;
      }
      *pixel = out;
    }
  }
}

// The argument is ignored; the answer here is no for any source.
bool wDC::matchesSource(const wchar_t*) const { return false; }

// Compares the parameters only, not the pixels, and the floats exactly, so the slightest
// difference in scale or position makes another picture.
bool wDC::describesSamePicture(const wDC& other) const {
  return width == other.width && height == other.height && position == other.position && offsetX == other.offsetX &&
         offsetY == other.offsetY && scale == other.scale && rotation == other.rotation && emphasis == other.emphasis &&
         tag == other.tag;
}

}  // namespace platform_windows
