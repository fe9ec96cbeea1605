// The off-screen GDI surface: an 8-bit grey or 32-bit DIB section selected into a memory
// device context of its own, so that GDI drawing and direct pixel code share the pixels.
// Rows are stored bottom-up: pixel (x, y), y from the top, is at
// bits + (height - 1 - y) * stride + x * bytes per pixel. UI thread of its owner only.
#pragma once

#include <windows.h>

#include <cstdint>

namespace platform_windows {

class CVkBitmap {
 public:
  CVkBitmap();
  // Releases what it holds (release may be called any number of times before).
  virtual ~CVkBitmap();
  CVkBitmap(const CVkBitmap&) = delete;
  CVkBitmap& operator=(const CVkBitmap&) = delete;

  // bitsPerPixel 8 (grey palette) or 32; 1 on success with every pixel 0, else 0 and
  // empty. Whatever the bitmap held before is released first.
  int create(int bitsPerPixel, int width, int height);
  // Frees the device context, the section and the header; returns 1.
  int release();

  // Sets the pixels of [left, right) x [top, bottom), clipped to the picture, to 0.
  virtual void clearRect(int left, int top, int right, int bottom);
  virtual void clear();

  // Copies the top-left width x height of source into the top-left of this bitmap with
  // the reader's paper rules (keep, hue-inverting or inverting); both 32-bit. 1 when
  // drawn, 0 when either bitmap is empty or not 32-bit.
  int drawTinted(int width, const CVkBitmap& source, int height, uint32_t paperColour, int invert,
                 int plainInvert);

  int width() const { return header_ ? header_->bmiHeader.biWidth : 0; }
  int height() const { return header_ ? header_->bmiHeader.biHeight : 0; }
  int bitsPerPixel() const { return header_ ? header_->bmiHeader.biBitCount : 0; }
  int stride() const { return stride_; }
  uint8_t* bits() const { return bits_; }
  HDC dc() const { return dc_; }
  HBITMAP bitmap() const { return bitmap_; }
  // The first byte of row y counted from the top; null when empty or y is outside.
  uint8_t* row(int y) const;

 private:
  BITMAPINFO* header_;  // owned; followed by the palette for 8 bits
  HBITMAP bitmap_;      // owned
  uint8_t* bits_;       // inside bitmap_
  HDC dc_;              // owned; bitmap_ is selected into it
  int32_t stride_;
  HGDIOBJ previous_;    // the dc's bitmap before ours was selected
};

}  // namespace platform_windows
