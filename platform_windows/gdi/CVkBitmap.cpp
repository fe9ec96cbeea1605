/*
 * Allocates a picture that GDI and plain memory code can both write, and recolours one such
 * picture into another. create builds the device context, header and section in turn and cleans up
 * through release, so a failed create leaves the bitmap empty. Sizes are read from the header, so
 * an empty bitmap measures 0 by 0. Pixel code finds its lines through row, which hides the
 * bottom-up storage; drawTinted picks a rule for each pixel and leaves the blending to tintPixel.
 */
#include "platform_windows/gdi/CVkBitmap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace platform_windows {

namespace {

uint32_t pixelAt(const CVkBitmap& bitmap, int x, int y) {
  return reinterpret_cast<const uint32_t*>(bitmap.row(y))[x];
}

int clampChannel(int value) { return std::min(255, std::max(0, value)); }

// One pixel of the paper rules: s is the source pixel, not pure white.
uint32_t tintPixel(uint32_t s, uint32_t paper, int invert, int plainInvert) {
  const int r = (s >> 16) & 0xFF;
  const int g = (s >> 8) & 0xFF;
  const int b = s & 0xFF;
  // The largest distance from white serves as ink coverage, and the next lines stretch the colour
  // to that ink at full strength. 0x808080 gives m = 127 and black ink: 255 - 127 * 255 / 127 = 0.
  // White would make m 0 and divide by zero, so drawTinted handles it before calling.
  const int m = std::max({255 - r, 255 - g, 255 - b});
  const int rn = 255 - (255 - r) * 255 / m;
  const int gn = 255 - (255 - g) * 255 / m;
  const int bn = 255 - (255 - b) * 255 / m;
  const int pr = (paper >> 16) & 0xFF;
  const int pg = (paper >> 8) & 0xFF;
  const int pb = paper & 0xFF;
  int outR, outG, outB;
  if (!invert) {
    outR = ((255 - m) * pr + m * rn) / 255;
    outG = ((255 - m) * pg + m * gn) / 255;
    outB = ((255 - m) * pb + m * bn) / 255;
  } else if (!plainInvert) {
    // Swaps light and dark but keeps the hue: black ink gives 0 / 3 + 255 = 255 in all three
    // channels, and pure red gives 340, clamped to 255, with 85 and 85, a light red.
    const int r2 = clampChannel((rn - 2 * (gn + bn)) / 3 + 255);
    const int g2 = clampChannel((gn - 2 * (rn + bn)) / 3 + 255);
    const int b2 = clampChannel((bn - 2 * (rn + gn)) / 3 + 255);
    outR = (m * r2 + (255 - m) * pr) / 255;
    outG = (m * g2 + (255 - m) * pg) / 255;
    outB = (m * b2 + (255 - m) * pb) / 255;
  } else {
    outR = ((255 - m) * pr + m * (255 - rn)) / 255;
    outG = ((255 - m) * pg + m * (255 - gn)) / 255;
    outB = ((255 - m) * pb + m * (255 - bn)) / 255;
  }
  return (static_cast<uint32_t>(outR) << 16) | (static_cast<uint32_t>(outG) << 8) | static_cast<uint32_t>(outB);
}

}  // namespace

CVkBitmap::CVkBitmap()
    : header_(nullptr),
      bitmap_(nullptr),
      bits_(nullptr),
      dc_(nullptr),
      stride_(0),
      previous_(nullptr) {}

CVkBitmap::~CVkBitmap() { release(); }

int CVkBitmap::create(int bitsPerPixel, int width, int height) {
  release();
  if (width <= 0 || height <= 0 || (bitsPerPixel != 8 && bitsPerPixel != 32)) return 0;
  // DIB rows end on a four-byte boundary: 10 grey pixels take 12 bytes, while 32-bit rows need no
  // padding.
  const int32_t stride = bitsPerPixel == 8 ? ((width + 3) & ~3) : width * 4;
  // Pixel memory beyond what a 32-bit process can address is refused, not wrapped.
  if (width > INT32_MAX / 4 || static_cast<int64_t>(stride) * height > INT32_MAX) return 0;
  dc_ = CreateCompatibleDC(nullptr);
  if (!dc_) return 0;
  const size_t headerSize = sizeof(BITMAPINFOHEADER) + (bitsPerPixel == 8 ? 256 * sizeof(RGBQUAD) : 0);
  header_ = static_cast<BITMAPINFO*>(std::calloc(1, headerSize));
  if (!header_) {
    release();
    return 0;
  }
  BITMAPINFOHEADER& h = header_->bmiHeader;
  h.biSize = sizeof(BITMAPINFOHEADER);
  h.biWidth = width;
  h.biHeight = height;  // positive: rows bottom-up
  h.biPlanes = 1;
  h.biBitCount = static_cast<WORD>(bitsPerPixel);
  h.biCompression = BI_RGB;
  if (bitsPerPixel == 8) {
    for (int i = 0; i < 256; ++i) {
      RGBQUAD& entry = header_->bmiColors[i];
      entry.rgbBlue = entry.rgbGreen = entry.rgbRed = static_cast<BYTE>(i);
      entry.rgbReserved = 0;
    }
  }
  stride_ = stride;
  void* bits = nullptr;
  bitmap_ = CreateDIBSection(dc_, header_, DIB_RGB_COLORS, &bits, nullptr, 0);
  bits_ = static_cast<uint8_t*>(bits);
  if (!bitmap_ || !bits_) {
    release();
    return 0;
  }
  // clear sizes its memset from stride_ and the header, so both must be set by now. It is virtual
  // and runs before the section is selected into dc_.
  clear();
  previous_ = SelectObject(dc_, bitmap_);
  return 1;
}

int CVkBitmap::release() {
  if (dc_) {
    // GDI does not delete a bitmap that is still selected, so the old one goes back in first.
    if (previous_) SelectObject(dc_, previous_);
    DeleteDC(dc_);
  }
  if (bitmap_) DeleteObject(bitmap_);
  std::free(header_);
  header_ = nullptr;
  bitmap_ = nullptr;
  bits_ = nullptr;
  dc_ = nullptr;
  stride_ = 0;
  previous_ = nullptr;
  return 1;
}

uint8_t* CVkBitmap::row(int y) const {
  if (!bits_ || y < 0 || y >= height()) return nullptr;
  // With height 3 and stride 16, row 0 starts at byte 32 and row 2 at byte 0.
  return bits_ + static_cast<size_t>(height() - 1 - y) * static_cast<size_t>(stride_);
}

void CVkBitmap::clearRect(int left, int top, int right, int bottom) {
  if (!bits_) return;
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, width());
  bottom = std::min(bottom, height());
  if (left >= right || top >= bottom) return;
  const int bytesPerPixel = bitsPerPixel() / 8;
  for (int y = top; y < bottom; ++y) {
    std::memset(row(y) + left * bytesPerPixel, 0, static_cast<size_t>(right - left) * bytesPerPixel);
  }
}

void CVkBitmap::clear() {
  if (bits_) std::memset(bits_, 0, static_cast<size_t>(height()) * static_cast<size_t>(stride_));
}

int CVkBitmap::drawTinted(int width, const CVkBitmap& source, int height, uint32_t paperColour, int invert,
                          int plainInvert) {
  width = std::min({width, source.width(), this->width()});
  height = std::min({height, source.height(), this->height()});
  if (!bits_ || bitsPerPixel() != 32 || !source.bits_ || source.bitsPerPixel() != 32) return 0;
  // Only this path keeps the source's top byte; paper and tinted pixels get 0 there.
  const bool copyAsIs = !invert && (paperColour & 0xFFFFFF) == 0xFFFFFF;
  const uint32_t paper = paperColour & 0xFFFFFF;
  for (int y = 0; y < height; ++y) {
    uint32_t* out = reinterpret_cast<uint32_t*>(row(y));
    for (int x = 0; x < width; ++x) {
      const uint32_t s = pixelAt(source, x, y);
      if (copyAsIs) {
        out[x] = s;
      } else if ((s & 0xFFFFFF) == 0xFFFFFF) {
        out[x] = paper;
      } else {
        out[x] = tintPixel(s, paper, invert, plainInvert);
      }
    }
  }
  return 1;
}

}  // namespace platform_windows
