/*
 * Copies a fixed rectangle of the screen into a bitmap in memory and gives its pixels out as
 * opaque 32-bit values. The first capture() has prepare() make the memory DC and the bitmap; later
 * ones reuse them, since the area cannot change during the object's life. The destructor releases
 * both.
 */
#include "cast/picture/GdiScreenCapture.h"

#include <cstring>

namespace quillora::cast::picture {

GdiScreenCapture::GdiScreenCapture(const RECT& area) : area_(area) {}

GdiScreenCapture::~GdiScreenCapture() {
  // A bitmap cannot be deleted while a DC has it selected, so the DC's first bitmap goes back in
  // before ours is deleted.
  if (memory_ && previous_) SelectObject(memory_, previous_);
  if (bitmap_) DeleteObject(bitmap_);
  if (memory_) DeleteDC(memory_);
}

bool GdiScreenCapture::prepare() {
  // bits_ is set last, so once it is non-null the DC, the bitmap and the selection are all in
  // place.
  if (bits_) return true;
  const int32_t w = area_.right - area_.left, h = area_.bottom - area_.top;
  if (w <= 0 || h <= 0) return false;
  memory_ = CreateCompatibleDC(nullptr);
  if (!memory_) return false;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;  // top-down, as the tile format's rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  bitmap_ = CreateDIBSection(memory_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap_ || !bits) return false;
  previous_ = SelectObject(memory_, bitmap_);
  bits_ = static_cast<uint32_t*>(bits);
  return true;
}

bool GdiScreenCapture::capture(std::vector<uint32_t>& pixels, int32_t& width, int32_t& height) {
  if (!prepare()) return false;
  const int32_t w = area_.right - area_.left, h = area_.bottom - area_.top;
  HDC screen = GetDC(nullptr);
  if (!screen) return false;
  // CAPTUREBLT takes layered windows too: what the display shows, not what lies under it.
  const BOOL copied = BitBlt(memory_, 0, 0, w, h, screen, area_.left, area_.top, SRCCOPY | CAPTUREBLT);
  ReleaseDC(nullptr, screen);
  if (!copied) return false;
  // GDI may batch its calls; the blit must be finished before bits_ is read directly.
  GdiFlush();
  const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
  pixels.resize(count);
  // GDI leaves the fourth byte undefined; the format carries opaque pixels.
  for (size_t i = 0; i < count; ++i) pixels[i] = bits_[i] | 0xFF000000u;
  width = w;
  height = h;
  return true;
}

}  // namespace quillora::cast::picture
